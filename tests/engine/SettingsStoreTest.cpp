/*
 * Tests the shared SettingsStore with and without a backend behind it. FakeBackend replaces real
 * storage and keeps its data in a FakeStorage owned by the test, so the test can prepare stored
 * values, refuse saves and count them after the store has taken the backend. The fixture resets
 * the store around each test and collects log lines, which show whether a refused key was
 * reported.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/SettingsStore.h"

using namespace engine;

namespace {

// What a backend stored, shared with the test that handed the backend over.
struct FakeStorage {
    std::map<std::string, int> stored;
    int saves = 0;
    bool acceptsSaves = true;
};

class FakeBackend : public SettingsBackend {
public:
    explicit FakeBackend(FakeStorage& storage) : storage(storage) {}
    std::map<std::string, int> load() override { return storage.stored; }
    // Counts refused saves too. An accepted save replaces the whole stored map instead of merging
    // into it, so a key missing from values would be lost.
    bool save(const std::map<std::string, int>& values) override {
        ++storage.saves;
        if (storage.acceptsSaves) {
            storage.stored = values;
        }
        return storage.acceptsSaves;
    }

private:
    FakeStorage& storage;
};

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting before the sink is installed keeps anything logged by that step out of
        // logLines.
        settings.reset();
        previousSink = setLogSink(
            [this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // The sink captured this, so it must be gone before the fixture is destroyed.
        setLogSink(previousSink);
        settings.reset();
    }

    SettingsStore& settings = SettingsStore::getInstance();
    std::vector<std::string> logLines;
    LogSink previousSink;
};

TEST_F(SettingsStoreTest, MemoryOnlyStoreReadsMissingKeysAsZeroAndFlushes) {
    EXPECT_EQ(settings.getIntegerForKey("unlocklevel"), 0);
    EXPECT_FALSE(settings.hasKey("unlocklevel"));

    settings.setIntegerForKey("unlocklevel", 4);
    settings.setIntegerForKey("unlocklevel", 5);
    // The extremes of int must come back unchanged, and neither may be mistaken for a missing key.
    settings.setIntegerForKey("lowest", INT_MIN);
    settings.setIntegerForKey("highest", INT_MAX);
    EXPECT_EQ(settings.getIntegerForKey("unlocklevel"), 5);
    EXPECT_EQ(settings.getIntegerForKey("lowest"), INT_MIN);
    EXPECT_EQ(settings.getIntegerForKey("highest"), INT_MAX);
    EXPECT_TRUE(settings.hasKey("unlocklevel"));
    // With no backend there is nothing to write, and flush still reports success.
    EXPECT_TRUE(settings.flush());
    EXPECT_TRUE(logLines.empty());

    settings.reset();
    EXPECT_TRUE(settings.values().empty());
}

TEST_F(SettingsStoreTest, RefusesKeysThatCannotBeStoredWithOneLogLine) {
    settings.setIntegerForKey("kept", 1);
    for (const std::string key : {"", "a=b", "=", "line\nbreak", "trailing\n"}) {
        // PrintToString escapes line breaks, so a failing key stays readable in the trace.
        SCOPED_TRACE(testing::PrintToString(key));
        // Cleared for each key, so the count below belongs to this key alone.
        logLines.clear();
        settings.setIntegerForKey(key, 9);
        EXPECT_FALSE(settings.hasKey(key));
        EXPECT_EQ(logLines.size(), 1u);
    }
    // Refused keys leave the rest of the store as it was.
    EXPECT_EQ(settings.values(), (std::map<std::string, int>{{"kept", 1}}));
}

TEST_F(SettingsStoreTest, SetBackendReplacesMemoryWithStoredValues) {
    FakeStorage storage;
    storage.stored = {{"unlocklevel", 4}, {"highscore0", 120}};
    settings.setIntegerForKey("onlyInMemory", 1);

    // Handing over the backend loads from it at once, and the loaded values replace those in
    // memory.
    settings.setBackend(std::make_unique<FakeBackend>(storage));

    EXPECT_EQ(settings.values(), storage.stored);
    EXPECT_FALSE(settings.hasKey("onlyInMemory"));
    EXPECT_EQ(storage.saves, 0) << "loading writes nothing";
}

TEST_F(SettingsStoreTest, FlushHandsAllValuesToTheBackendAndReportsItsAnswer) {
    FakeStorage storage;
    settings.setBackend(std::make_unique<FakeBackend>(storage));
    settings.setIntegerForKey("unlocklevel", 3);
    settings.setIntegerForKey("starsperlevel0", 2);
    EXPECT_TRUE(storage.stored.empty()) << "values reach the backend on flush only";

    EXPECT_TRUE(settings.flush());
    EXPECT_EQ(storage.stored, settings.values());

    // The backend now belongs to the store, but the test still steers it through the shared
    // storage.
    storage.acceptsSaves = false;
    settings.setIntegerForKey("unlocklevel", 4);
    EXPECT_FALSE(settings.flush());
    EXPECT_EQ(settings.getIntegerForKey("unlocklevel"), 4) << "a failed flush keeps memory";
}

TEST_F(SettingsStoreTest, NullBackendGoesBackToMemoryOnlyKeepingValues) {
    FakeStorage storage;
    storage.stored = {{"unlocklevel", 6}};
    settings.setBackend(std::make_unique<FakeBackend>(storage));

    settings.setBackend(nullptr);
    settings.setIntegerForKey("unlocklevel", 7);

    EXPECT_TRUE(settings.flush());
    // Neither detaching the backend nor the flush afterwards may save to it.
    EXPECT_EQ(storage.saves, 0);
    EXPECT_EQ(settings.getIntegerForKey("unlocklevel"), 7);
}

} // namespace
