/*
 * Checks what the audio engine records and what it passes to its output, using a backend that
 * writes calls down instead of playing sound. Recorded events and backend calls are turned into
 * text lines of the same form, so the two lists differ just in names against full paths and in
 * calls that were held back. The engine and the asset lookup are singletons, so the fixture points
 * them at a temporary folder with small files and afterwards restores the lookup and silences the
 * engine. The final test works without that fixture and checks that the record stays bounded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/Assets.h"
#include "engine/services/AudioEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The defaults are those of a plain playEffect call, so an expected line names pitch, pan and gain
// only when they matter. Music lines carry the defaults too, as music has no such settings here.
std::string describeCall(const char* what, const std::string& subject, bool loop, float pitch = 1,
                         float pan = 0, float gain = 1) {
    return format("%s %s loop=%d pitch=%g pan=%g gain=%g", what, subject.c_str(), loop, pitch, pan,
                  gain);
}

std::string describe(const AudioEvent& event) {
    switch (event.kind) {
    case AudioEvent::Kind::PlayMusic:
        return describeCall("music", event.name, event.loop);
    // The same word RecordingBackend writes for a stop, which keeps the two lists comparable.
    case AudioEvent::Kind::StopMusic:
        return "stop";
    case AudioEvent::Kind::PlayEffect:
        return describeCall("effect", event.name, event.loop, event.pitch, event.pan, event.gain);
    }
    return "unknown";
}

std::vector<std::string> describeAll(const std::vector<AudioEvent>& events) {
    std::vector<std::string> lines;
    for (const AudioEvent& event : events) {
        lines.push_back(describe(event));
    }
    return lines;
}

// Writes down what reached the output, with the paths it was given.
class RecordingBackend : public AudioBackend {
public:
    // Keeps a reference to the test's own list, because the backend itself is handed over to the
    // engine. The list must therefore outlive any call the engine makes to this backend.
    explicit RecordingBackend(std::vector<std::string>& calls) : calls(calls) {}
    void playBackgroundMusic(const std::string& path, bool loop) override {
        calls.push_back(describeCall("music", path, loop));
    }
    void stopBackgroundMusic() override { calls.push_back("stop"); }
    void playEffect(const std::string& path, bool loop, float pitch, float pan,
                    float gain) override {
        calls.push_back(describeCall("effect", path, loop, pitch, pan, gain));
    }
    void pauseAll() override { calls.push_back("pause"); }
    void resumeAll() override { calls.push_back("resume"); }

private:
    std::vector<std::string>& calls;
};

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/audio-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directory(root / "hd");
        for (const char* name : {"tafels3.mp3", "superstager.mp3", "cartoon019.mp3", "tik.wav"}) {
            // The content is no real audio; it is enough that the names resolve to files. The
            // temporary stream closes at the end of the statement, so the file is complete before
            // a test looks it up.
            std::ofstream(root / "hd" / name) << "sound";
        }
        previousRoot = assets.getRootFolder();
        previousPaths = assets.getSearchPaths();
        assets.setRootFolder(root);
        assets.setSearchPaths({"hd"});
        // Ends music left from an earlier test. The events are cleared after it because a stop is
        // itself recorded.
        audio.stopBackgroundMusic();
        audio.clearEvents();
        // The sink captures this fixture, so it must be replaced again before the fixture is
        // destroyed.
        previousSink = setLogSink(
            [this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
    }
    // Runs after the test body, when a list local to that body is already gone. The backend is
    // therefore removed before the music is stopped, and a test that pauses with a backend set
    // must resume before it returns, so that resumeAll() here has nothing to pass on.
    void TearDown() override {
        setLogSink(previousSink);
        audio.resumeAll();
        audio.setBackend(nullptr);
        audio.stopBackgroundMusic();
        audio.clearEvents();
        assets.setRootFolder(previousRoot);
        assets.setSearchPaths(previousPaths);
        fs::remove_all(root);
    }

    // The path a backend should receive for a name found through the search path "hd".
    std::string pathOf(const std::string& name) const { return (root / "hd" / name).string(); }

    AudioEngine& audio = AudioEngine::getInstance();
    Assets& assets = Assets::getInstance();
    fs::path root;
    std::string previousRoot;
    std::vector<std::string> previousPaths;
    std::vector<std::string> logLines;
    LogSink previousSink;
};

// The backend needs files it can open, while the record keeps the names the caller used, so the
// same five calls appear in two forms. Success writes nothing to the log.
TEST_F(AudioEngineTest, BackendGetsFullPathsAndTheRecordKeepsNames) {
    std::vector<std::string> calls;
    audio.setBackend(std::make_unique<RecordingBackend>(calls));

    audio.playBackgroundMusic("tafels3.mp3", true);
    EXPECT_EQ(audio.currentMusic(), "tafels3.mp3");
    audio.stopBackgroundMusic();
    EXPECT_EQ(audio.currentMusic(), "");
    audio.playBackgroundMusic("superstager.mp3", false);
    audio.playEffect("cartoon019.mp3");
    audio.playEffect("tik.wav", true, 0.5f, -1.0f, 0.25f);

    EXPECT_EQ(audio.currentMusic(), "superstager.mp3");
    EXPECT_EQ(calls, (std::vector<std::string>{
                         describeCall("music", pathOf("tafels3.mp3"), true),
                         "stop",
                         describeCall("music", pathOf("superstager.mp3"), false),
                         describeCall("effect", pathOf("cartoon019.mp3"), false, 1, 0, 1),
                         describeCall("effect", pathOf("tik.wav"), true, 0.5f, -1, 0.25f),
                     }));
    EXPECT_EQ(describeAll(audio.events()),
              (std::vector<std::string>{
                  describeCall("music", "tafels3.mp3", true),
                  "stop",
                  describeCall("music", "superstager.mp3", false),
                  describeCall("effect", "cartoon019.mp3", false),
                  describeCall("effect", "tik.wav", true, 0.5f, -1, 0.25f),
              }));
    EXPECT_TRUE(logLines.empty());
}

// The record and the current music do not depend on an output being present, and a missing backend
// is not worth a log line.
TEST_F(AudioEngineTest, WithoutBackendNothingPlaysButEveryCallIsRecorded) {
    audio.playBackgroundMusic("tafels3.mp3", true);
    audio.playEffect("tik.wav");
    EXPECT_EQ(audio.currentMusic(), "tafels3.mp3");
    audio.stopBackgroundMusic();

    EXPECT_EQ(audio.currentMusic(), "");
    EXPECT_EQ(describeAll(audio.events()),
              (std::vector<std::string>{describeCall("music", "tafels3.mp3", true),
                                        describeCall("effect", "tik.wav", false), "stop"}));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(AudioEngineTest, NameThatDoesNotResolveIsRecordedLoggedAndKeptFromTheBackend) {
    std::vector<std::string> calls;
    audio.setBackend(std::make_unique<RecordingBackend>(calls));
    // The second name leads to an existing file by way of the parent folder, yet it must not
    // resolve. The backend stays set through all names, so its list must still be empty after the
    // loop.
    for (const std::string name : {"missing.mp3", "../hd/tik.wav", ""}) {
        SCOPED_TRACE(name);
        audio.clearEvents();
        logLines.clear();

        audio.playBackgroundMusic(name, true);
        audio.playEffect(name);

        EXPECT_EQ(audio.currentMusic(), name) << "the record shows what the game asked for";
        EXPECT_EQ(describeAll(audio.events()),
                  (std::vector<std::string>{describeCall("music", name, true),
                                            describeCall("effect", name, false)}));
        // One line for the music and one for the effect, each quoting the name so that the cause
        // can be found.
        ASSERT_EQ(logLines.size(), 2u);
        for (const std::string& line : logLines) {
            EXPECT_NE(line.find("\"" + name + "\""), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(calls.empty());
}

// An effect started during a pause is dropped and not made up for on resume. Music is passed on at
// once, between "pause" and "resume", so holding it until the resume is left to the backend.
TEST_F(AudioEngineTest, PausedEffectsAreRecordedButNotPlayedAndMusicWaitsForTheResume) {
    std::vector<std::string> calls;
    audio.setBackend(std::make_unique<RecordingBackend>(calls));
    audio.playBackgroundMusic("tafels3.mp3", true);

    audio.pauseAll();
    // The repeated pause, like the repeated resume below, changes no state and must not reach the
    // backend.
    audio.pauseAll();
    EXPECT_TRUE(audio.isPaused());
    audio.playEffect("cartoon019.mp3");
    audio.playBackgroundMusic("superstager.mp3", true);
    audio.resumeAll();
    audio.resumeAll();
    EXPECT_FALSE(audio.isPaused());
    audio.playEffect("tik.wav");

    EXPECT_EQ(calls, (std::vector<std::string>{
                         describeCall("music", pathOf("tafels3.mp3"), true),
                         "pause",
                         describeCall("music", pathOf("superstager.mp3"), true),
                         "resume",
                         describeCall("effect", pathOf("tik.wav"), false),
                     }))
        << "each state change reaches the backend once; the paused effect does not";
    EXPECT_EQ(describeAll(audio.events()),
              (std::vector<std::string>{describeCall("music", "tafels3.mp3", true),
                                        describeCall("effect", "cartoon019.mp3", false),
                                        describeCall("music", "superstager.mp3", true),
                                        describeCall("effect", "tik.wav", false)}));
}

// A new backend knows nothing of the earlier pause, so the engine has to tell it when it is set.
// Otherwise the backend would get a "resume" with no "pause" before it.
TEST_F(AudioEngineTest, ABackendSetWhilePausedStartsPaused) {
    std::vector<std::string> calls;
    audio.pauseAll();
    audio.setBackend(std::make_unique<RecordingBackend>(calls));
    audio.resumeAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "resume"}));
}

} // namespace

namespace {

// Makes three times as many calls as the record may hold. The oldest have to go, and the newest
// must still be the last entry.
TEST(AudioEngineRecordTest, KeepsOnlyTheLatestCallsInALongSession) {
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    audio.clearEvents();
    engine::LogSink previous = engine::setLogSink({}); // the names resolve to no file
    for (std::size_t i = 0; i < 3 * engine::AudioEngine::MAX_EVENTS; ++i) {
        audio.playEffect("tik" + std::to_string(i) + ".wav");
    }
    // An upper bound and not an exact size, so the engine is free to drop old events one by one or
    // in blocks.
    EXPECT_LE(audio.events().size(), engine::AudioEngine::MAX_EVENTS);
    // Counting starts at 0, so the last name carries the number 3 * MAX_EVENTS - 1.
    EXPECT_EQ(audio.events().back().name,
              "tik" + std::to_string(3 * engine::AudioEngine::MAX_EVENTS - 1) + ".wav");
    audio.clearEvents();
    engine::setLogSink(previous);
}

} // namespace
