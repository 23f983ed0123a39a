#include "engine/base/WorkerPool.h"

#include <algorithm>

namespace engine {

WorkerPool& WorkerPool::getInstance() {
    static WorkerPool* pool = new WorkerPool();
    return *pool;
}

unsigned WorkerPool::workersForThisMachine() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 0;
#else
    // Counted once: asking the system reads a file each time.
    static const unsigned count = [] {
        const unsigned cores = std::thread::hardware_concurrency();
        // The main thread keeps a core of its own; a single core still gains from decoding
        // while the window opens or the title shows.
        return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, MOST_WORKERS);
    }();
    return count;
#endif
}

bool WorkerPool::submit(std::function<void()> job) {
    if (!isAvailable() || !job) {
        return false;
    }
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        first = !started;
        started = true;
    }
    // Each worker is made idle, before any job is there for it: a new thread that starts on a
    // long job at once often runs on its creator's core, holding the creator up until the
    // scheduler moves one of them. The first job waits only for the first worker.
    if (first) {
        startWorkers(1);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(std::move(job));
    }
    wakeUp.notify_one();
    if (first) {
        startWorkers(workersForThisMachine() - 1);
    }
    return true;
}

void WorkerPool::startWorkers(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        workers.emplace_back([this] { work(); });
    }
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wakeUp.wait(lock, [this] { return !jobs.empty(); });
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}

} // namespace engine
