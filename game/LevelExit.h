#pragma once

#include <cstdint>

// A level left through the exit button before its last exercise.
struct LevelExit {
    std::int64_t leftAtMillis = 0; // host clock, milliseconds since 1970 UTC
    int utcOffsetMinutes = 0;
    int level = 0;
    int answered = 0; // exercises answered before leaving
};
