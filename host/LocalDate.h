#pragma once

#include <string>

// The device's local date from the engine's wall clock, for records a person reads later.
class LocalDate {
public:
    // YYYYMMDD as one number (20261225).
    static int today();
    // "2026-12-25".
    static std::string todayText();
};
