#pragma once

#include <random>
#include <string>

#include "engine/base/Geometry.h"
#include "headless/AutoPlayer.h"

class ScriptHost;

// Taps, drags and sends the app to the background and back at random across the whole screen,
// between the frames of an autoplayer that answers right often enough for faultless levels and
// unlocks to happen. Afterwards the progress file must be valid and within the game's ranges.
class MonkeyPlayer {
public:
    MonkeyPlayer(ScriptHost& host, unsigned seed);

    // Plays until `actions` random actions were made.
    void play(long actions);
    // "monkey: ..." with what was done.
    std::string summary() const;
    // Reads the progress file in dataDir back; false with what is wrong.
    static bool checkProgressFile(const std::string& dataDir, std::string& error);

private:
    void randomAction();
    engine::Vec2 randomPoint();

    ScriptHost& host;
    std::mt19937 dice;
    AutoPlayer player;
    int firstUnlock = 0;
    long taps = 0;
    long drags = 0;
    long backgrounds = 0;
    long frames = 0;
};
