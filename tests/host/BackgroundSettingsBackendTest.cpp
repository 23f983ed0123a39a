// Saves made beside the game: handed over at once, the newest written next (or every one in its
// order), failures and log lines brought back to the caller's thread, nothing lost at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/FileSettingsBackend.h"
#include "host/BackgroundSettingsBackend.h"

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, int>;

// A store whose saves wait at a gate until the test opens it, as a slow disk does.
class GatedStore : public engine::SettingsBackend {
public:
    // The test keeps its own shared_ptr to this state, so it can work the gate and read the
    // results after the store itself has been handed to the backend. The mutex guards all the
    // fields, since the writer's thread and the test's both use them.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = true;
        bool failing = false;
        std::vector<Values> written;
        std::vector<std::thread::id> writers;
    };

    explicit GatedStore(std::shared_ptr<Shared> state) : shared(std::move(state)) {}
    Values load() override {
        std::lock_guard<std::mutex> lock(shared->mutex);
        return shared->written.empty() ? Values{} : shared->written.back();
    }
    bool save(const Values& values) override {
        std::unique_lock<std::mutex> lock(shared->mutex);
        // The wait lets go of the mutex while the gate is closed, so setGate can take it from the
        // test's thread. The condition is looked at again after each wake-up.
        shared->changed.wait(lock, [this] { return shared->open; });
        // Noted before the failure check, so a failed save leaves its thread here but no entry in
        // written.
        shared->writers.push_back(std::this_thread::get_id());
        if (shared->failing) {
            engine::logError("Settings: save failed, disk full");
            return false;
        }
        shared->written.push_back(values);
        return true;
    }

private:
    std::shared_ptr<Shared> shared;
};

class BackgroundSettingsBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The thread is kept with each line, to tell a line logged where it arose from one brought
        // over to the caller. The sink captures the fixture, so TearDown has to put the previous
        // one back before the fixture goes.
        previousSink = engine::setLogSink([this](engine::LogLevel, const std::string& line) {
            std::lock_guard<std::mutex> lock(linesMutex);
            lines.push_back({std::this_thread::get_id(), line});
        });
    }
    void TearDown() override { engine::setLogSink(std::move(previousSink)); }

    void setGate(bool open) {
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->open = open;
        }
        shared->changed.notify_all();
    }
    void setFailing(bool failing) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->failing = failing;
    }

    std::shared_ptr<GatedStore::Shared> shared = std::make_shared<GatedStore::Shared>();
    std::mutex linesMutex;
    std::vector<std::pair<std::thread::id, std::string>> lines;
    engine::LogSink previousSink;
};

TEST_F(BackgroundSettingsBackendTest, ASaveReturnsAtOnceAndOnlyTheNewestWaitingValuesAreWritten) {
    BackgroundSettingsBackend backend(std::make_unique<GatedStore>(shared));
    // Closed before the first save. With an open gate, 1 and 2 could both be written before 3
    // arrives, and the bound of two writes below would not hold.
    setGate(false);
    EXPECT_TRUE(backend.save({{"score", 1}})); // the writer now waits at the gate with it
    EXPECT_TRUE(backend.save({{"score", 2}}));
    EXPECT_TRUE(backend.save({{"score", 3}}));
    setGate(true);
    backend.waitForSaves();
    std::lock_guard<std::mutex> lock(shared->mutex);
    ASSERT_FALSE(shared->written.empty());
    EXPECT_EQ(shared->written.back(), (Values{{"score", 3}}));
    // At most one save can be held at the gate, and 3 replaces what waits behind it: 1 then 3
    // makes two writes. If the writer wakes late, 3 alone is written.
    EXPECT_LE(shared->written.size(), 2u) << "values overtaken while waiting are not written";
    for (const std::thread::id& writer : shared->writers) {
        EXPECT_NE(writer, std::this_thread::get_id());
    }
}

TEST_F(BackgroundSettingsBackendTest, EveryInOrderWritesEachSaveInTurnAndHoldsFewWaiting) {
    BackgroundSettingsBackend backend(std::make_unique<GatedStore>(shared),
                                      BackgroundSettingsBackend::Waiting::EveryInOrder);
    setGate(false);
    // The writer holds one save besides those waiting, so held + 1 saves are taken without
    // blocking. Were the limit 4, saves 1 to 5 would return and save 6 would wait.
    const int held = static_cast<int>(BackgroundSettingsBackend::MOST_WAITING);
    // One in the writer's hands at the gate, the most that may wait behind it.
    for (int score = 1; score <= held + 1; ++score) {
        EXPECT_TRUE(backend.save({{"score", score}}));
    }
    // Atomic because the test reads it while the other thread may be setting it.
    std::atomic<bool> returned = false;
    std::thread caller([&] {
        backend.save({{"score", held + 2}});
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(returned) << "a save beyond the most waiting waits for room";
    // The gate opens before the join: the caller is waiting for room that only a finished write
    // can give.
    setGate(true);
    caller.join();
    backend.waitForSaves();
    std::lock_guard<std::mutex> lock(shared->mutex);
    ASSERT_EQ(shared->written.size(), static_cast<std::size_t>(held + 2));
    for (int i = 0; i < held + 2; ++i) {
        EXPECT_EQ(shared->written[i], (Values{{"score", i + 1}})) << "save " << i + 1;
    }
}

TEST_F(BackgroundSettingsBackendTest, AFailureAndItsLineReachTheCallersThreadAtTheNextCall) {
    BackgroundSettingsBackend backend(std::make_unique<GatedStore>(shared));
    setFailing(true);
    EXPECT_TRUE(backend.save({{"score", 1}})); // nothing written yet has failed
    backend.waitForSaves();
    ASSERT_EQ(lines.size(), 1u);
    // The store logs on whichever thread runs its save, so the test's own id here shows that the
    // line was handed over.
    EXPECT_EQ(lines[0].first, std::this_thread::get_id());
    EXPECT_EQ(lines[0].second, "Settings: save failed, disk full");
    // The answer tells of the write of 1, not of this save, which is still handed on.
    EXPECT_FALSE(backend.save({{"score", 2}})); // and fails in turn
    backend.waitForSaves();
    setFailing(false);
    // The store works again by now, but the answer still speaks of the failed write of 2. This
    // save succeeds, so the next one returns true.
    EXPECT_FALSE(backend.save({{"score", 3}})) << "the last write written failed";
    backend.waitForSaves();
    EXPECT_TRUE(backend.save({{"score", 3}}));
    EXPECT_EQ(backend.load(), (Values{{"score", 3}})) << "a load reads after the saves";
}

TEST_F(BackgroundSettingsBackendTest, WhatIsStillWaitingIsWrittenBeforeTheBackendGoes) {
    // mkdtemp fills in the X's in place, so the string must be writable and holds the real folder
    // name afterwards.
    std::string pattern = ::testing::TempDir() + "/background-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    {
        // The inner scope ends without waitForSaves, leaving it to the destructor to write what
        // still waits.
        BackgroundSettingsBackend backend(
            std::make_unique<engine::FileSettingsBackend>(folder, "kept.txt"));
        for (int score = 1; score <= 50; ++score) {
            backend.save({{"score", score}});
        }
    }
    // A new backend reads the file itself, so only what reached the disk counts. Earlier scores
    // may have been skipped; the last, 50, may not.
    EXPECT_EQ(engine::FileSettingsBackend(folder, "kept.txt").load(), (Values{{"score", 50}}));
    EXPECT_TRUE(lines.empty());
    fs::remove_all(folder);
}

} // namespace
