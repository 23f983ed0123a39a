#pragma once

#include <cstdint>

// One answered exercise as the practice history keeps it.
struct PracticeAnswer {
    // Operation codes, the same as the exercise maker's.
    enum Operation { Addition = 1, Subtraction = 2, Multiplication = 3, Division = 4 };

    std::int64_t answeredAtMillis = 0; // host clock, milliseconds since 1970 UTC
    int utcOffsetMinutes = 0;          // local time minus UTC when answered
    int level = 0;
    int exercise = 0; // 1 for the level's first exercise
    int operation = Addition;
    int first = 0;
    int second = 0;
    int correctResult = 0;
    int givenAnswer = 0;
    bool right = false;
    double seconds = 0; // the time the score counts
    bool keypad = false;
    bool practice = false; // answered in a practice round, not in a level

    // "addition", "subtraction", "multiplication", "division"; null for an unknown code.
    static const char* operationName(int operation);
    // The code of a name above, or 0.
    static int operationFromName(const char* name);
};
