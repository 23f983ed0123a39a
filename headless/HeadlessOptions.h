#pragma once

#include <string>

// Command-line options of the headless host.
struct HeadlessOptions {
    std::string dataDir;  // empty: a new temporary folder
    std::string language; // empty: from the environment's locale
    int frameWidth = 640;
    int frameHeight = 960;
    std::string logFile; // empty: no log; "-": standard error
    std::string script;  // empty: none; "-": standard input
    int autoplayLevels = 0;
    double answerDelay = 0.5;
    double mistakes = 0;
    std::string assetsDir;      // empty: next to the executable or in the source tree
    std::string screenshotsDir; // non-empty: play two levels and picture each screen there

    // Parses argv; on a bad option returns false with a message in error.
    bool parse(int argc, char** argv, std::string& error);
    static std::string usage();
    static std::string languageFromEnvironment();
};
