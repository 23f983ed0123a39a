#pragma once

#include <string>

// Command-line options of the desktop host.
struct DesktopOptions {
    static constexpr int DEFAULT_WIDTH = 480;
    static constexpr int DEFAULT_HEIGHT = 720;

    int windowWidth = DEFAULT_WIDTH;
    int windowHeight = DEFAULT_HEIGHT;
    std::string language;  // empty: from the environment's locale
    std::string dataDir;   // empty: under the user's XDG data home
    std::string assetsDir; // empty: next to the executable or in the source tree
    std::string script;    // empty: play interactively

    // Parses argv; on a bad option returns false with a message in error (empty for --help).
    bool parse(int argc, char** argv, std::string& error);
    static std::string usage();
    // LC_ALL, LC_MESSAGES or LANG ("nl_NL.UTF-8" gives "nl"); empty when none is set.
    static std::string languageFromEnvironment();
    // $XDG_DATA_HOME/rekeneiland, or ~/.local/share/rekeneiland; empty without a home.
    static std::string defaultDataDir();
};
