/*
 * Checks where log lines go: which level each call carries, what engine failures report, what the
 * default sink prints, and how LogCapture keeps one thread's lines until they are replayed. The
 * fixture swaps the process-wide sink for one that records level and text in heard, and puts the
 * old sink back afterwards. The tests then compare the recorded lines in order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/LogCapture.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/services/Assets.h"
#include "engine/services/FileSettingsBackend.h"
#include "engine/services/TextureCache.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The defaulted comparison covers both level and text, which lets a test compare whole vectors at
// once.
struct Heard {
    LogLevel level;
    std::string line;
    bool operator==(const Heard&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Heard.
// Failures then print the level name and the quoted text.
void PrintTo(const Heard& heard, std::ostream* out) {
    *out << logLevelName(heard.level) << " \"" << heard.line << "\"";
}

class LogLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // setLogSink hands back the sink it replaces, which TearDown needs. The new one captures
        // this, so it must be taken out before the fixture is destroyed.
        previousSink = setLogSink([this](LogLevel level, const std::string& line) {
            heard.push_back({level, line});
        });
    }
    void TearDown() override { setLogSink(std::move(previousSink)); }

    std::vector<Heard> heard;
    LogSink previousSink;
};

TEST_F(LogLevelTest, EveryCallReachesTheSinkAtItsLevel) {
    log("Flush unlocklevel %d", 4);
    logInfo("info %d", 2);
    logWarning("warning %s", "w");
    logError("error %c", 'e');
    logAt(LogLevel::Warning, "at %s", "warning");
    // androidLog joins tag and text, so "main" and "d" arrive as "main: d".
    androidLog(ANDROID_LOG_DEBUG_LEVEL, "main", "d");
    androidLog(ANDROID_LOG_INFO_LEVEL, "main", "i");
    androidLog(ANDROID_LOG_WARN_LEVEL, "main", "w");
    androidLog(ANDROID_LOG_ERROR_LEVEL, "main", "e");
    EXPECT_EQ(heard, (std::vector<Heard>{{LogLevel::Debug, "Flush unlocklevel 4"},
                                         {LogLevel::Info, "info 2"},
                                         {LogLevel::Warning, "warning w"},
                                         {LogLevel::Error, "error e"},
                                         {LogLevel::Warning, "at warning"},
                                         {LogLevel::Debug, "main: d"},
                                         {LogLevel::Info, "main: i"},
                                         {LogLevel::Warning, "main: w"},
                                         {LogLevel::Error, "main: e"}}));
}

// A missing file or a failed save is for the person running the game to hear about; the
// game's own lines, which all go through log(), are chatter.
TEST_F(LogLevelTest, EngineFailuresAreWarningsOrErrorsAndGameLinesAreDebug) {
    char pattern[] = "/tmp/log-level-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern must be a writable array and the
    // path is read from it only after the call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path data = pattern;
    std::ofstream(data / "settings.txt") << "unlocklevel=3\n"; // no checksum line: damaged
    std::ofstream(data / "occupied") << "";                    // where a folder should go

    Assets::getInstance().setRootFolder(TEST_FIXTURES_DIR);
    Assets::getInstance().setSearchPaths({});
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    FileSettingsBackend(data).load();
    // "occupied" is a plain file, so no "data" folder can be made beneath it and the save has to
    // fail.
    EXPECT_FALSE(FileSettingsBackend(data / "occupied" / "data").save({{"unlocklevel", 2}}));
    log("Flush unlocklevel %d", 4);
    // The asset root, the scene and the texture cache are shared by the whole process, so they are
    // put back for the tests that follow.
    Assets::getInstance().setRootFolder(".");
    SceneManager::getInstance().reset();
    TextureCache::getInstance().removeAllTextures();
    fs::remove_all(data);

    // The count is taken after the clean-up, so a line logged by the clean-up would fail here too.
    ASSERT_EQ(heard.size(), 4u);
    // Only the path's text is needed, so it does not matter that the folder is already gone.
    const std::string settings = (data / "settings.txt").string();
    EXPECT_EQ(heard[0], (Heard{LogLevel::Warning,
                               "TextureCache: image \"missing.png\" not found or refused"}));
    EXPECT_EQ(heard[1],
              (Heard{LogLevel::Warning, "Settings: " + settings + " is damaged, kept aside as " +
                                            settings + ".damaged-1"}));
    EXPECT_EQ(heard[2].level, LogLevel::Error) << heard[2].line;
    // rfind with position 0 can match only at the start, which makes this a prefix check. The rest
    // of the message is left open.
    EXPECT_EQ(heard[2].line.rfind("Settings: save failed, ", 0), 0u) << heard[2].line;
    EXPECT_EQ(heard[3], (Heard{LogLevel::Debug, "Flush unlocklevel 4"}));
}

TEST(DefaultLogSinkTest, WritesWarningsAndErrorsToStandardErrorAndNothingElse) {
    // Every test puts back the sink it found, so the one in place is still the engine's own.
    LogSink current = setLogSink({});
    ASSERT_TRUE(current);
    setLogSink(current);
    testing::internal::CaptureStderr();
    log("debug line");
    logInfo("info line");
    logWarning("warning line");
    logError("error line");
    androidLog(ANDROID_LOG_DEBUG_LEVEL, "main", "android debug line");
    // Each line comes out bare, with no level name in front and one newline after it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning line\nerror line\n");
}

} // namespace

namespace {

// Work beside the game keeps its lines; the game thread logs them, in order, when it chooses.
TEST_F(LogLevelTest, ACaptureKeepsItsThreadsLinesForTheGameThreadToLog) {
    // The other thread writes this and the game thread reads it only after join(), so it needs no
    // lock.
    std::vector<LogCapture::Line> kept;
    std::thread beside([&kept] {
        LogCapture capture;
        logError("failed %d", 1);
        {
            LogCapture inner; // the innermost capture keeps the lines
            log("inner");
            EXPECT_EQ(inner.take(), (std::vector<LogCapture::Line>{{LogLevel::Debug, "inner"}}));
        }
        logWarning("then %s", "this");
        kept = capture.take();
        // The first take() emptied the capture. It returned both outer lines, so the inner capture
        // had held back only its own.
        EXPECT_TRUE(capture.take().empty());
    });
    // This may run while the other thread's capture is alive, but a capture covers only its own
    // thread, so the line goes straight to the sink.
    log("on the game thread");
    beside.join();
    EXPECT_EQ(heard, (std::vector<Heard>{{LogLevel::Debug, "on the game thread"}}));
    // Replayed lines keep their levels and their order, and land after what the sink has already
    // heard.
    LogCapture::replay(kept);
    EXPECT_EQ(heard, (std::vector<Heard>{{LogLevel::Debug, "on the game thread"},
                                         {LogLevel::Error, "failed 1"},
                                         {LogLevel::Warning, "then this"}}));
    EXPECT_EQ(LogCapture::current(), nullptr);
}

} // namespace
