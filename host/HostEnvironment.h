#pragma once

#include <string>

// What a native host reads from the process's surroundings.
class HostEnvironment {
public:
    // The language of LC_ALL, LC_MESSAGES or LANG ("nl_NL.UTF-8" gives "nl", "C" gives "en"),
    // or empty when none is set.
    static std::string localeLanguage();
    // $XDG_DATA_HOME/rekeneiland, or ~/.local/share/rekeneiland; empty without a home.
    static std::string defaultDataDir();
    // The folder of the running program ("." when it cannot be told).
    static std::string executableFolder();
};
