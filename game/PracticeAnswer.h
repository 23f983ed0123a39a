#pragma once

#include <cstdint>

#include "game/LevelCatalogue.h"

// One answered exercise as the practice history keeps it.
struct PracticeAnswer {
    std::int64_t answeredAtMillis = 0; // host clock, milliseconds since 1970 UTC
    int utcOffsetMinutes = 0;          // local time minus UTC when answered
    int level = 0;
    int exercise = 0; // 1 for the level's first exercise
    int operation = LevelCatalogue::Addition;
    int first = 0;
    int second = 0;
    int correctResult = 0;
    int givenAnswer = 0;
    bool right = false;
    double seconds = 0; // the time the score counts
    bool keypad = false;
    bool practice = false; // answered in a practice round, not in a level
};
