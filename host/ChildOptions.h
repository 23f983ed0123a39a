#pragma once

#include <string>

#include "host/CommandLine.h"

// The options of the desktop and headless hosts that name a child or change the children. A
// name may be given empty (and is then refused by the name rule), so each has a "given" flag.
struct ChildOptions {
    bool adding = false, renaming = false, removing = false, listing = false, choosing = false;
    std::string add;
    std::string renameFrom, renameTo;
    std::string remove;
    std::string child; // with choosing: play as this child

    void addTo(CommandLine& line);
    // How many of --add-child, --rename-child, --remove-child and --children were given.
    int changes() const { return adding + renaming + removing + listing; }
    // Error (with a line) when a change is combined with another change or with playing.
    CommandLine::Result check(bool playing, std::string& error) const;
};
