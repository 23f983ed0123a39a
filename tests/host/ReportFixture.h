#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/services/WallClock.h"
#include "game/LevelExit.h"
#include "game/PracticeAnswer.h"

// A small practice history whose report figures are worked out by hand (in ReportFixture.cpp):
// shared by the report's C++ tests and the page's browser test.
struct ReportFixture {
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
    std::map<std::string, int> progress;
    engine::WallTime now;

    static ReportFixture make();
};
