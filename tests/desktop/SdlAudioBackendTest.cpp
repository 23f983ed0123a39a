// The SDL backend on SDL's disk audio driver: what it writes is what a speaker would get.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/SdlAudioBackend.h"
#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace {

class SdlAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/sdl-audio-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        work = pattern;
        recording = (work / "mix.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
        previousSink = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            lines.push_back({level, line});
        });
        backend = SdlAudioBackend::open();
        ASSERT_NE(backend, nullptr) << "the disk audio driver did not open";
    }
    void TearDown() override {
        backend.reset();
        engine::setLogSink(previousSink);
        fs::remove_all(work);
    }

    static std::string asset(const std::string& name) {
        return std::string(REKEN_SOURCE_ASSETS_DIR) + "/hd/" + name;
    }

    // Closes the device (which flushes the file) and reads back the samples, in full scale units.
    std::vector<float> stopAndRead() {
        backend.reset();
        std::ifstream in(recording, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        std::vector<float> samples(bytes.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const auto low = static_cast<unsigned char>(bytes[2 * i]);
            const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
            samples[i] =
                static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8))) / 32768.0f;
        }
        return samples;
    }

    std::vector<std::string> linesWith(const std::string& text, engine::LogLevel level) const {
        std::vector<std::string> found;
        for (const auto& [lineLevel, line] : lines) {
            if (lineLevel == level && line.find(text) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

    fs::path work;
    std::string recording;
    std::unique_ptr<SdlAudioBackend> backend;
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    engine::LogSink previousSink;
};

TEST_F(SdlAudioBackendTest,
       MoreLoudEffectsThanChannelsStayBelowFullScaleAndTheFullChannelsAreToldOnce) {
    for (int i = 0; i < 20; ++i) {
        backend->playEffect(asset(i % 2 == 0 ? "kidscheering.mp3" : "levelup.mp3"), false, 1, 0, 1);
    }
    backend->playBackgroundMusic(asset("tafels3.mp3"), true);
    SDL_Delay(500);
    const std::vector<float> samples = stopAndRead();

    ASSERT_GT(samples.size(), 44100u / 2) << "half a second of sound was written";
    float peak = 0;
    for (float sample : samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    // Sixteen effects at once are far above full scale before the limiter.
    EXPECT_LT(peak, 0.9f) << "no sample above -1 dBFS";
    EXPECT_GT(peak, 0.85f) << "the limiter holds them at its ceiling, not far below it";

    const std::vector<std::string> warnings = linesWith("channels", engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << "four effects found no channel: said once";
    EXPECT_NE(warnings[0].find("16"), std::string::npos) << warnings[0];
}

// Decoding runs on a thread of the backend's own: the music call returns at once and the
// music sounds once its file is decoded; the folder's other sounds follow, so the completion's
// effects start from memory.
TEST_F(SdlAudioBackendTest, EverySoundOfAFolderIsDecodedBesideTheGameFromItsFirstUse) {
    std::size_t soundFiles = 0;
    for (const auto& entry : fs::directory_iterator(asset(""))) {
        const std::string extension = entry.path().extension().string();
        soundFiles += extension == ".mp3" || extension == ".wav" ? 1 : 0;
    }
    ASSERT_GE(soundFiles, 3u);

    backend->playBackgroundMusic(asset("tafels3.mp3"), true);
    EXPECT_TRUE(linesWith("decoded", engine::LogLevel::Debug).empty())
        << "the music call does not decode";
    SDL_Delay(1000);
    // The effects' own calls report the folder's decode, done by now.
    backend->playEffect(asset("kidscheering.mp3"), false, 1, 0, 1);
    backend->playEffect(asset("levelup.mp3"), false, 1, 0, 1);
    const std::vector<std::string> decoded = linesWith("decoded", engine::LogLevel::Debug);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_NE(decoded[0].find("decoded " + std::to_string(soundFiles) + " sounds"),
              std::string::npos)
        << decoded[0];
    EXPECT_TRUE(linesWith("cannot", engine::LogLevel::Warning).empty());

    const std::vector<float> samples = stopAndRead();
    ASSERT_GT(samples.size(), 44100u) << "a second of sound was written";
    float peak = 0;
    for (std::size_t i = 0; i < 44100; ++i) {
        peak = std::max(peak, std::fabs(samples[i]));
    }
    EXPECT_GT(peak, 0.05f) << "the music sounded in its first second";
}

// A file that does not decode is said once, on the game's thread, and plays as silence.
TEST_F(SdlAudioBackendTest, AFileThatDoesNotDecodeIsSaidOnceAndStaysSilent) {
    const std::string broken = (work / "broken.mp3").string();
    std::ofstream(broken) << "not a sound";
    backend->playBackgroundMusic(broken, true);
    backend->playEffect(broken, false, 1, 0, 1);
    backend->playEffect(broken, false, 1, 0, 1);
    const std::vector<std::string> warnings = linesWith("cannot load", engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("broken.mp3"), std::string::npos) << warnings[0];
}

} // namespace
