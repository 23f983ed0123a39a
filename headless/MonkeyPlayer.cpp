/*
 * Stress-plays the game with random input mixed into an autoplayer's run, then judges the progress
 * file that is left. One generator, seeded once, decides when an action comes, which kind it is
 * and where it lands. The summary asks the running game for its unlock level, so it belongs before
 * the game is shut down; the file check needs only the folder and comes after the progress was
 * saved.
 */
#include "headless/MonkeyPlayer.h"

#include <climits>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/services/FileSettingsBackend.h"
#include "game/LevelCatalogue.h"
#include "game/RekenApp.h"
#include "game/Status.h"
#include "host/ScriptHost.h"

namespace {

// One random action in this many frames; the autoplayer plays the frames between.
constexpr int FRAMES_PER_ACTION = 8;
constexpr float SCREEN_WIDTH = 320;
constexpr float SCREEN_HEIGHT = 480;
constexpr double ANSWER_DELAY = 0.2;
constexpr double MISTAKES = 0.05;

// Both bounds are allowed values; prefix is compared with the start of a key.
struct Range {
    const char* prefix;
    int least, most;
};

// What the game itself can write, key by key.
constexpr Range RANGES[] = {
    {LevelCatalogue::STARS_KEY_PREFIX, 0, Status::kMaxStars},
    {LevelCatalogue::HIGH_SCORE_KEY_PREFIX, 0, Status::kMaxHighScore},
    {LevelCatalogue::UNLOCK_LEVEL_KEY, 0, LevelCatalogue::LEVEL_COUNT},
    {LevelCatalogue::LAUNCH_COUNT_KEY, 0, INT_MAX},
};

int unlockLevel() {
    Status* status = RekenApp::currentStatus();
    return status != nullptr ? status->getUnlockLevel() : 0;
}

} // namespace

MonkeyPlayer::MonkeyPlayer(ScriptHost& monkeyHost, unsigned seed)
    : host(monkeyHost), dice(seed), player(monkeyHost, ANSWER_DELAY, MISTAKES) {}

engine::Vec2 MonkeyPlayer::randomPoint() {
    // A little beyond the screen's edges too: touches there must be harmless.
    std::uniform_real_distribution<float> x(-10, SCREEN_WIDTH + 10);
    std::uniform_real_distribution<float> y(-10, SCREEN_HEIGHT + 10);
    // Braces evaluate left to right, so x is drawn before y; the order matters for repeating a run
    // from its seed.
    return {x(dice), y(dice)};
}

void MonkeyPlayer::randomAction() {
    // 0 to 84 is a tap, 85 to 97 a drag and 98 or 99 a trip to the background: 85, 13 and 2 in a
    // hundred.
    const int kind = std::uniform_int_distribution<int>(0, 99)(dice);
    if (kind < 85) {
        ++taps;
        host.tap(randomPoint());
    } else if (kind < 98) {
        ++drags;
        const engine::Vec2 from = randomPoint();
        const engine::Vec2 to = randomPoint();
        host.drag(from, to, std::uniform_int_distribution<int>(1, 20)(dice));
    } else {
        ++backgrounds;
        host.enterBackground();
        host.advanceFrames(std::uniform_int_distribution<int>(0, 30)(dice));
        host.enterForeground();
    }
}

void MonkeyPlayer::play(long actions) {
    firstUnlock = unlockLevel();
    std::uniform_int_distribution<int> chance(0, FRAMES_PER_ACTION - 1);
    // Counts actions, not turns: with a chance of 1 in 8, 1000 actions take about 8000 turns.
    for (long done = 0; done < actions;) {
        ++frames;
        if (chance(dice) == 0) {
            randomAction();
            ++done;
        } else {
            player.step();
        }
    }
}

std::string MonkeyPlayer::summary() const {
    const int unlock = unlockLevel();
    return engine::format("monkey: %ld taps, %ld drags, %ld backgrounds over %ld frames; %d levels "
                          "finished, %d unlocks (unlock level %d)",
                          taps, drags, backgrounds, frames, player.getLevelsPlayed(),
                          unlock - firstUnlock, unlock);
}

bool MonkeyPlayer::checkProgressFile(const std::string& dataDir, std::string& error) {
    // The file is read as the next launch would; a damaged one is logged and kept aside there.
    bool damaged = false;
    engine::LogSink previous =
        engine::setLogSink([&damaged](engine::LogLevel level, const std::string&) {
            damaged = damaged || level <= engine::LogLevel::Warning;
        });
    const std::map<std::string, int> values = engine::FileSettingsBackend(dataDir).load();
    // The sink above refers to the local damaged, so it must be replaced before this function
    // returns.
    engine::setLogSink(std::move(previous));
    // An empty result fails even when no warning was logged.
    if (damaged || values.empty()) {
        error = "the progress file in " + dataDir + " did not load cleanly";
        return false;
    }
    for (const auto& [key, value] : values) {
        for (const Range& range : RANGES) {
            // rfind at position 0 tests for a prefix; a key that matches none of them is not
            // judged.
            if (key.rfind(range.prefix, 0) == 0 && (value < range.least || value > range.most)) {
                error = engine::format("%s=%d is outside %d..%d", key.c_str(), value, range.least,
                                       range.most);
                return false;
            }
        }
    }
    return true;
}
