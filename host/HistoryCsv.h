#pragma once

#include <string>
#include <vector>

#include "game/LevelExit.h"
#include "game/PracticeAnswer.h"

// The whole practice history as CSV (RFC 4180, columns in docs/history.md): one line per
// answer and per level left early, oldest first, times in local time with their UTC offset.
class HistoryCsv {
public:
    static constexpr const char* HEADER = "time,event,level,exercise,operation,first,second,"
                                          "correct_result,given_answer,right,seconds,input";

    static std::string write(const std::vector<PracticeAnswer>& answers,
                             const std::vector<LevelExit>& exits);
    // "2026-12-23T19:05:00+01:00".
    static std::string localTime(std::int64_t unixMillis, int utcOffsetMinutes);
};
