/*
 * Works out the calendar date where the device is, first as one sortable number and from that as
 * text.
 */
#include "host/LocalDate.h"

#include <cstdio>
#include <ctime>

#include "engine/services/WallClock.h"

int LocalDate::today() {
    const engine::WallTime now = engine::WallClock::getInstance().now();
    // Shifting by the offset lets gmtime_r read local time as UTC: 23:30 at +60 becomes 00:30 the
    // next day.
    const std::time_t local = static_cast<std::time_t>(now.unixMillis / 1000) +
                              static_cast<std::time_t>(now.utcOffsetMinutes) * 60;
    std::tm parts{};
    ::gmtime_r(&local, &parts);
    return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

std::string LocalDate::todayText() {
    const int day = today();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
    return text;
}
