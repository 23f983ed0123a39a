#pragma once

#include <string>
#include <vector>

// The game's facts in one place: the 90 levels and what each asks, the level selection's
// pages, the operations and the keys the progress is stored under.
class LevelCatalogue {
public:
    static constexpr int LEVEL_COUNT = 90;
    static constexpr int EXERCISES_PER_LEVEL = 10;
    // The level selection: pages of 3 x 3 tiles.
    static constexpr int TILE_COLUMNS = 3;
    static constexpr int TILES_PER_PAGE = 9;
    static constexpr int PAGE_COUNT = (LEVEL_COUNT + TILES_PER_PAGE - 1) / TILES_PER_PAGE;

    // The history stores these codes: they never change.
    enum Operation { Addition = 1, Subtraction = 2, Multiplication = 3, Division = 4 };

    // The settings keys of the progress; a level's best score and stars sit at level - 1.
    static constexpr const char* UNLOCK_LEVEL_KEY = "unlocklevel";
    static constexpr const char* LAUNCH_COUNT_KEY = "status.aantalkeergestart";
    static constexpr const char* HIGH_SCORE_KEY_PREFIX = "highscore";
    static constexpr const char* STARS_KEY_PREFIX = "starsperlevel";

    // What one level asks: every first ∘ second in the ranges whose result lies in
    // resultMin … resultMax, ten of them, in table order unless shuffled.
    struct Level {
        int operation;
        int firstFrom;
        int firstTo;
        int secondFrom;
        int secondTo;
        int resultMin;
        int resultMax;
        bool shuffled;
    };

    // One exercise a level can ask.
    struct Fact {
        int operation = 0;
        int first = 0;
        int second = 0;
        int result = 0;
        bool operator==(const Fact&) const = default;
    };

    static bool isLevel(int level) { return level >= 1 && level <= LEVEL_COUNT; }
    // Null for a number outside 1 … 90.
    static const Level* level(int level);
    // Even levels are answered on the keypad, odd ones with three answer buttons.
    static bool usesKeypad(int level) { return level % 2 == 0; }
    // Every distinct exercise of a level, in the generator's order; none outside 1 … 90.
    static std::vector<Fact> facts(int level);

    static std::string highScoreKey(int level);
    static std::string starsKey(int level);

    // "addition", "subtraction", "multiplication", "division"; null for an unknown code.
    static const char* operationName(int operation);
    // The code of a name above, or 0.
    static int operationFromName(const char* name);
};
