#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "game/Random.h"
#include "headless/AutoPlayer.h"
#include "headless/HeadlessHost.h"
#include "headless/HeadlessOptions.h"
#include "headless/ScriptRunner.h"

#ifdef REKEN_HEADLESS_GL
#include "headless/OffscreenGL.h"
#endif

namespace {

constexpr int SCREENSHOT_LEVELS = 2;
// Frames the star rain gets before the completion picture, so the stars are in the air.
constexpr int STAR_RAIN_FRAMES = 40;

// Pictures must come out the same on every run, so the game's draws follow a fixed sequence.
void scriptRandomDraws() {
    Random::setSource([state = std::uint32_t{2463534242u}]() mutable {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    });
}

// The screenshot command of scripts; without GL in this build it reports so.
ScriptRunner::Screenshot makeScreenshotter(const HeadlessOptions& options) {
#ifdef REKEN_HEADLESS_GL
    auto gl = std::make_shared<OffscreenGL>();
    auto ready = std::make_shared<int>(0); // 0 not tried, 1 ready, -1 failed
    return [gl, ready, options](const std::string& path, std::string& error) {
        if (*ready == 0) {
            *ready = gl->init(options.frameWidth, options.frameHeight, error) ? 1 : -1;
            if (*ready < 0) {
                error = "screenshot: no GL available: " + error;
                return false;
            }
        }
        if (*ready < 0) {
            error = "screenshot: no GL available";
            return false;
        }
        return gl->screenshot(path, error);
    };
#else
    (void)options;
    return {};
#endif
}

int runScript(HeadlessHost& host, const HeadlessOptions& options,
              const ScriptRunner::Screenshot& screenshot, bool& quit) {
    ScriptRunner runner(host, screenshot);
    int status = 0;
    if (options.script == "-") {
        status = runner.run(std::cin, "stdin", true);
    } else {
        std::ifstream file(options.script);
        if (!file) {
            std::fprintf(stderr, "headless: cannot read the script %s\n", options.script.c_str());
            return 2;
        }
        status = runner.run(file, options.script, false);
    }
    quit = runner.quitRequested();
    return status;
}

int runAutoplay(HeadlessHost& host, const HeadlessOptions& options,
                const ScriptRunner::Screenshot& screenshot) {
    AutoPlayer player(host, options.answerDelay, options.mistakes);
    int status = 0;
    if (!options.screenshotsDir.empty()) {
        player.setMomentHook([&](const std::string& moment) {
            if (moment == "completion") {
                host.advanceFrames(STAR_RAIN_FRAMES);
            }
            std::string error;
            if (status == 0 && !screenshot(options.screenshotsDir + "/" + moment + ".png", error)) {
                std::fprintf(stderr, "headless: %s\n", error.c_str());
                status = 1;
            }
        });
    }
    const int levels = options.screenshotsDir.empty() ? options.autoplayLevels : SCREENSHOT_LEVELS;
    std::string error;
    if (!player.play(levels, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        status = 1;
    }
    std::printf("%s\n", player.summary().c_str());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    HeadlessOptions options;
    std::string error;
    if (!options.parse(argc, argv, error)) {
        if (!error.empty()) {
            std::fprintf(stderr, "headless: %s\n", error.c_str());
        }
        std::fputs(HeadlessOptions::usage().c_str(), stderr);
        return error.empty() ? 0 : 2;
    }
    const ScriptRunner::Screenshot screenshot = makeScreenshotter(options);
    if (!options.screenshotsDir.empty()) {
        if (!screenshot) {
            std::fprintf(stderr, "headless: --screenshots needs a build with GL\n");
            return 1;
        }
        scriptRandomDraws();
    }
    HeadlessHost host(options);
    if (!host.start(error)) {
        std::fprintf(stderr, "headless: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    bool quit = false;
    if (!options.script.empty()) {
        status = runScript(host, options, screenshot, quit);
    }
    if (status == 0 && !quit && (options.autoplayLevels > 0 || !options.screenshotsDir.empty())) {
        status = runAutoplay(host, options, screenshot);
    }
    host.shutdown();
    return status;
}
