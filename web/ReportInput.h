#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/LevelExit.h"
#include "game/PracticeAnswer.h"

// The browser's history as report.html hands it to the report module, and the page to the game
// for a practice round (web/history-store.js writes it), one record a line:
//   A,answered_at,utc_offset_minutes,level,exercise,operation,first,second,correct,given,right,seconds,input[,practice]
//   E,left_at,utc_offset_minutes,level,answered
//   P,key,value   (a progress value, as local storage kept them one item per key)
// A line that does not parse is skipped.
struct ReportInput {
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
    std::map<std::string, int> progress;

    static ReportInput parse(const std::string& lines);
};
