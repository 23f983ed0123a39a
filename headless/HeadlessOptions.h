#pragma once

#include <string>

#include "host/ChildOptions.h"
#include "host/CommandLine.h"

// Command-line options of the headless host.
struct HeadlessOptions {
    std::string dataDir;  // empty: a new temporary folder, removed at the end
    std::string language; // empty: from the environment's locale
    int frameWidth = 640;
    int frameHeight = 960;
    std::string logFile; // empty: warnings and errors only; "-": every line to standard error
    std::string script;  // empty: none; "-": standard input
    int autoplayLevels = 0;
    double answerDelay = 0.5;
    double mistakes = 0;
    std::string assetsDir;      // empty: beside the program, installed, or the source tree
    std::string screenshotsDir; // non-empty: play two levels and picture each screen there
    int monkeyActions = 0;      // random taps, drags and trips to the background
    int seed = 1;
    std::string reportFile;     // non-empty: write the practice report there at the end
    std::string historyCsvFile; // non-empty: write the practice history as CSV there at the end
    ChildOptions children;      // which child plays, or the one change to the children
    bool practice = false;      // start with a practice round from the history

    // Parses argv; Error with a message in error, also when there is nothing to do.
    CommandLine::Result parse(int argc, const char* const* argv, std::string& error);
    static std::string usage();
};
