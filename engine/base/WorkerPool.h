#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// A few threads for work that can run beside the frame loop, such as decoding the images of a
// screen before it opens. Jobs never touch the scene graph or the log; their results are picked up
// on the main thread. Where there are no threads (a browser build without them) the pool has no
// workers and refuses jobs, and callers do the work themselves when it is needed.
class WorkerPool {
public:
    static constexpr unsigned MOST_WORKERS = 4;

    // The pool lives as long as the process, and its threads end with it: an ending process
    // does not wait for decodes nobody will take.
    static WorkerPool& getInstance();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads are started with the first job: one fewer than the cores, at most MOST_WORKERS.
    static unsigned workersForThisMachine();
    bool isAvailable() const { return workersForThisMachine() > 0; }
    // False, and the job is not run, when there are no workers.
    bool submit(std::function<void()> job);

private:
    WorkerPool() = default;
    ~WorkerPool() = delete;
    void startWorkers(unsigned count);
    void work();

    std::mutex mutex;
    std::condition_variable wakeUp;
    std::deque<std::function<void()>> jobs;
    bool started = false;
    std::vector<std::thread> workers; // only the first job's caller adds to it
};

} // namespace engine
