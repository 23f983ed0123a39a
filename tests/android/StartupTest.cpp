/*
 * Checks which application GameStartup::start() launches: one that the native entry has made and
 * nobody has launched is used as it is, otherwise the entry is called for a new one. The fixture
 * counts the entry's runs through its log line, and takes the game down after each test because
 * the application is process-wide.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "game/NativeEntry.h"
#include "host/GameStartup.h"

namespace {

const char* const ENTRY_LINE = "rekenNativeEntry: creating the application";

// The start-up as the Android library runs it: the native entry already ran at load time.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](engine::LogLevel, const std::string& line) {
            if (line.find(ENTRY_LINE) != std::string::npos) {
                ++entries;
            }
        });
    }
    void TearDown() override {
        GameStartup::tearDown();
        // The sink counts into this fixture, so it may not outlive it.
        engine::setLogSink({});
    }

    static StartupConfig config(bool contextMade = true) {
        StartupConfig made;
        made.assetsRoot = REKEN_ASSETS_DIR;
        // The error is set on success too, so only the returned value decides. The flag is
        // captured by value because the function object is used after config() has returned.
        made.makeContext = [contextMade](const engine::GLContextAttrs&, engine::Size&,
                                         std::string& error) {
            error = "no context";
            return contextMade;
        };
        return made;
    }

    int entries = 0;
};

TEST_F(StartupTest, LaunchesTheApplicationTheLoadMade) {
    rekenNativeEntry(nullptr);
    engine::Application* loaded = engine::Application::current();
    ASSERT_NE(loaded, nullptr);
    std::string error;
    EXPECT_EQ(GameStartup::start(config(), error), loaded) << error;
    EXPECT_EQ(entries, 1) << "the entry runs once per process";
    EXPECT_NE(engine::SceneManager::getInstance().getRunningScene(), nullptr);
}

TEST_F(StartupTest, AStartWithoutContextKeepsTheApplicationForTheNext) {
    rekenNativeEntry(nullptr);
    engine::Application* loaded = engine::Application::current();
    std::string error;
    // The failed start must not use up the loaded application: the pointer stays the same, the
    // second start returns it, and the entry's count stays at 1.
    EXPECT_EQ(GameStartup::start(config(false), error), nullptr);
    EXPECT_EQ(error, "no context");
    EXPECT_EQ(engine::Application::current(), loaded);
    EXPECT_EQ(GameStartup::start(config(), error), loaded) << error;
    EXPECT_EQ(entries, 1);
}

TEST_F(StartupTest, ALaunchedApplicationMakesWayForAFreshOne) {
    std::string error;
    // No entry is called beforehand here, so this start makes the first application; the next
    // finds it already launched and makes the second, which gives the count of 2.
    ASSERT_NE(GameStartup::start(config(), error), nullptr) << error;
    ASSERT_NE(GameStartup::start(config(), error), nullptr) << error;
    EXPECT_EQ(entries, 2) << "each start of a host without a load hook calls the entry";
}

} // namespace
