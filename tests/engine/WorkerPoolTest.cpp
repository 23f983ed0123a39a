/*
 * Submits jobs to the shared worker pool and checks that they run on its own few threads, and that
 * an empty job is refused.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "engine/base/WorkerPool.h"

using engine::WorkerPool;

TEST(WorkerPoolTest, RunsEveryJobOffTheCallingThreadOnAFewWorkers) {
    WorkerPool& pool = WorkerPool::getInstance();
    ASSERT_TRUE(pool.isAvailable());
    EXPECT_GE(WorkerPool::workersForThisMachine(), 1u);
    EXPECT_LE(WorkerPool::workersForThisMachine(), WorkerPool::MOST_WORKERS);

    constexpr int JOBS = 64;
    std::mutex mutex;
    std::condition_variable allDone;
    int done = 0;
    std::set<std::thread::id> threads;
    for (int i = 0; i < JOBS; ++i) {
        ASSERT_TRUE(pool.submit([&] {
            // Guards both the counter and the set, which the workers change at the same time.
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            if (++done == JOBS) {
                allDone.notify_one();
            }
        }));
    }
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is checked before waiting, so a notify sent earlier is not missed. The jobs
    // refer to locals, so the test must not return before all have run.
    allDone.wait(lock, [&] { return done == JOBS; });
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_LE(threads.size(), WorkerPool::workersForThisMachine());
}

TEST(WorkerPoolTest, RefusesAnEmptyJob) {
    EXPECT_FALSE(WorkerPool::getInstance().submit({}));
}
