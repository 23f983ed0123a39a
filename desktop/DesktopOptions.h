#pragma once

#include <string>

#include "host/ChildOptions.h"
#include "host/CommandLine.h"

// Command-line options of the desktop host.
struct DesktopOptions {
    static constexpr int DEFAULT_WIDTH = 480;
    static constexpr int DEFAULT_HEIGHT = 720;
    // The smallest window: the game's frame at its smallest images' half size.
    static constexpr int MIN_WIDTH = 160;
    static constexpr int MIN_HEIGHT = 240;

    int windowWidth = DEFAULT_WIDTH;
    int windowHeight = DEFAULT_HEIGHT;
    bool sizeGiven = false; // --size: the remembered window size is not used
    std::string language;   // empty: from the environment's locale, then the desktop's
    std::string dataDir;    // empty: under the user's XDG data home
    std::string assetsDir;  // empty: beside the program, installed, or the source tree
    std::string script;     // empty: play interactively
    std::string logFile;    // empty: warnings and errors only; "-": every line to standard error
    bool report = false;    // write the practice report instead of playing
    std::string reportFile; // empty: report.html in the data folder
    bool practice = false;  // start with a practice round from the history
    bool version = false;   // print the version and quit
    ChildOptions children;  // which child plays, or the one change to the children

    CommandLine::Result parse(int argc, const char* const* argv, std::string& error);
    static std::string usage();
    // "rekeneiland 1.2.3"
    static std::string versionLine();

    // False, saying why, when --size asked for more than the largest display holds.
    bool sizeFitsLargestDisplay(int displayWidth, int displayHeight, std::string& error) const;
    // The warning for a --lang the game does not speak; empty when it does (or none was given).
    std::string unknownLanguageWarning() const;
};
