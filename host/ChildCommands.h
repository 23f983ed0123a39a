#pragma once

#include <cstdio>
#include <string>

#include "host/ChildOptions.h"

// What the desktop and headless hosts do with the children's options. Exit statuses: 0 done,
// 1 the disk did not let it happen, 2 refused (a bad or taken name, no such child, no choice).
class ChildCommands {
public:
    static constexpr int EXIT_FAILED = 1;
    static constexpr int EXIT_REFUSED = 2;

    // The one change asked for, made with the data folder locked; --children prints to out.
    static int run(const ChildOptions& options, const std::string& dataDir, std::FILE* out,
                   std::string& error);
    // The folder of the child to play as, made when missing. The caller holds the data
    // folder's lock. With several children and no --child this is where the picker will ask.
    // The same without changing anything, for readers that need no lock (the report).
    static int folderToRead(const ChildOptions& options, const std::string& dataDir,
                            std::string& folder, std::string& error);
    static int folderToPlay(const ChildOptions& options, const std::string& dataDir,
                            std::string& folder, std::string& error);
};
