/*
 * Drives an AndroidHost with an offscreen GL context in place of the activity's, and checks how it
 * takes surfaces, frames, pauses, touches and calls from other threads. Each test gets a data
 * folder of its own and a log sink that collects the lines. The tests judge the host by its
 * results and error texts, by counts of logged lines, and by what the engine's touch dispatcher
 * and scene manager report. Those two are reached as process-wide instances, so TearDown() takes
 * the game down after each test.
 */
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "android/AndroidHost.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchDispatcher.h"
#include "game/NativeEntry.h"
#include "host/DataFolder.h"
#include "host/GameStartup.h"
#include "offscreen/OffscreenGL.h"

namespace {

// Has to match the text the native entry logs; its count tells how many times an application was
// made.
const char* const ENTRY_LINE = "rekenNativeEntry: creating the application";
// Where the title's start button is, in pixels of a 320 x 480 surface (origin top left).
const engine::Vec2 START_BUTTON{240, 240};
// START_BUTTON is a point in a surface of this size, so the two change together.
const engine::Size FRAME{320, 480};
constexpr int TITLE_FRAMES = 180;

// The host as the activity's GL thread drives it, with an offscreen context current on the
// test's thread and the native entry already run, as the library's load does.
class AndroidHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the folder's name over the X's, so this must be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/reken-android-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dataDir = pattern;
        engine::setLogSink(
            [this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
        std::string error;
        if (!gl.init(static_cast<int>(FRAME.width), static_cast<int>(FRAME.height), error)) {
            // A machine without an EGL context skips the test; GL that is there but refuses
            // something fails it.
            if (gl.failedForLackOfContext()) {
                GTEST_SKIP() << "no GL here: " << error;
            }
            FAIL() << error;
        }
        // Comes after the sink is set, so that the entry's line is among those counted.
        rekenNativeEntry(nullptr);
    }

    void TearDown() override {
        GameStartup::tearDown();
        // The sink holds a pointer to this fixture, so it must go before the fixture does. It
        // stays until the game is down, to take the lines logged on the way.
        engine::setLogSink({});
        ASSERT_EQ(std::system(("rm -rf '" + dataDir + "'").c_str()), 0);
    }

    AndroidSetup setup() const { return {REKEN_ASSETS_DIR, dataDir, "nl"}; }

    void start() {
        std::string error;
        ASSERT_TRUE(host.surfaceCreated(FRAME, setup(), error)) << error;
    }

    // Started, with the title's start button slid in.
    void startOnTheTitle() {
        start();
        for (int frame = 0; frame < TITLE_FRAMES; ++frame) {
            host.drawFrame();
        }
    }

    // Counts lines, not occurrences: a line holding the text twice adds 1, and a part of a line is
    // enough to match.
    int countLogged(const std::string& text) const {
        int count = 0;
        for (const std::string& line : lines) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    static std::size_t fingersOnTheGame() {
        return engine::TouchDispatcher::getInstance().getTrackedTouchCount();
    }

    // Declared before the host and therefore destroyed after it, so the context outlives the host.
    OffscreenGL gl;
    AndroidHost host;
    std::string dataDir;
    std::vector<std::string> lines;
};

TEST_F(AndroidHostTest, AFirstSurfaceItCannotStartWithSaysWhyAndALaterOneStarts) {
    const std::string file = dataDir + "/a-file";
    std::ofstream(file) << "not a folder";
    struct Case {
        const char* what;
        engine::Size frame;
        AndroidSetup setup;
        std::string expected;
    } cases[] = {
        {"no size", {0, 480}, setup(), "the GL surface has no size"},
        {"no assets",
         FRAME,
         {"/nonexistent", dataDir, "nl"},
         "no assets folder at /nonexistent (it needs hd/ and sd/ inside)"},
        {"data folder a file",
         FRAME,
         {REKEN_ASSETS_DIR, file, "nl"},
         "the data folder " + file + " is not a folder"},
    };
    // One host goes through all three refusals and must then still start, so a refused surface may
    // leave nothing behind that blocks the next.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(host.surfaceCreated(c.frame, c.setup, error)) << c.what;
        EXPECT_EQ(error, c.expected) << c.what;
        EXPECT_FALSE(host.isStarted()) << c.what;
    }
    start();
    EXPECT_EQ(countLogged(ENTRY_LINE), 1) << "the application of the load was the one launched";
    EXPECT_EQ(countLogged("Taal string |_nl|"), 1);
}

TEST_F(AndroidHostTest, AStartThatCouldNotDrawCanBeTriedAgain) {
    std::string error;
    // A thread with no GL context current: the renderer cannot be made.
    std::thread noContext([&] { EXPECT_FALSE(host.surfaceCreated(FRAME, setup(), error)); });
    // The thread writes the error by reference, so it is read only after the join.
    noContext.join();
    // rfind() from position 0 can match only at the start, so this tests the prefix and leaves the
    // reason after it open.
    EXPECT_EQ(error.rfind("cannot draw: ", 0), 0u) << error;
    start(); // the data folder the failed start locked is free again
    EXPECT_EQ(countLogged(ENTRY_LINE), 1);
}

TEST_F(AndroidHostTest, ASecondGameOnTheSameDataFolderIsRefused) {
    // Both holders live in one process here, so the refusal must work between two openings inside
    // it, not just between processes.
    DataFolder other;
    std::string error;
    ASSERT_TRUE(other.open(dataDir, error)) << error;
    EXPECT_FALSE(host.surfaceCreated(FRAME, setup(), error));
    EXPECT_NE(error.find("the data folder " + dataDir), std::string::npos) << error;
}

TEST_F(AndroidHostTest, PauseAndBackLetGoOfTheFingersThatAreDown) {
    startOnTheTitle();
    host.touchDown(0, START_BUTTON);
    ASSERT_EQ(fingersOnTheGame(), 1u) << "the start button takes the touch";
    host.pause();
    EXPECT_EQ(fingersOnTheGame(), 0u);
    host.resume();

    // A new pointer id, so that the back press is tested with a finger of its own and not the one
    // the pause let go.
    host.touchDown(1, START_BUTTON);
    EXPECT_FALSE(host.backPressed());
    EXPECT_EQ(fingersOnTheGame(), 0u);
    host.touchUp(1, START_BUTTON);
    // A completed tap on this button logs this line once, as TouchesFollowTheirPointerIds shows,
    // so 0 means that the late touch up was not taken as a tap.
    EXPECT_EQ(countLogged("Fade klaar"), 0) << "a finger let go of presses nothing";
}

TEST_F(AndroidHostTest, TouchesFollowTheirPointerIds) {
    startOnTheTitle();
    host.touchMove(7, START_BUTTON);
    host.touchUp(7, START_BUTTON);
    host.touchCancel(7, START_BUTTON);
    EXPECT_EQ(fingersOnTheGame(), 0u) << "a pointer that never went down is ignored";

    // Pointer 3 comes and goes while 2 is held. Whether or not the game takes 3, the count must
    // end at 1.
    host.touchDown(2, START_BUTTON);
    host.touchDown(3, {10, 10});
    host.touchUp(3, {10, 10});
    EXPECT_EQ(fingersOnTheGame(), 1u) << "another pointer's going leaves the first down";
    host.touchUp(2, START_BUTTON);
    EXPECT_EQ(countLogged("Fade klaar"), 1) << "and the first one taps";
}

TEST_F(AndroidHostTest, CallsOffTheGameThreadAreRefused) {
    host.drawFrame();
    EXPECT_EQ(countLogged("off the GL thread"), 0) << "before any surface there is nothing to do";
    start();
    const engine::SceneManager& manager = engine::SceneManager::getInstance();
    const auto frames = manager.getFrameCount();
    std::thread other([this] {
        host.drawFrame();
        host.pause();
    });
    // The other thread's log lines go into the same unlocked vector, so they are counted only
    // after the join.
    other.join();
    EXPECT_EQ(manager.getFrameCount(), frames);
    EXPECT_TRUE(manager.isAnimating()) << "the pause from elsewhere was refused";
    EXPECT_EQ(countLogged("Android: draw frame called off the GL thread"), 1);
    EXPECT_EQ(countLogged("Android: pause called off the GL thread"), 1);
    // Exactly one frame more: the refused calls neither drew nor stopped the host from drawing on
    // its own thread.
    host.drawFrame();
    EXPECT_EQ(manager.getFrameCount(), frames + 1);
}

} // namespace
