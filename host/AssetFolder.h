#pragma once

#include <string>
#include <vector>

// Where the game's assets are: a folder holding hd/ and sd/. One rule for every host: a folder
// given by name is the only one tried (falling back would run other assets unnoticed); otherwise
// the usual places are tried in order.
class AssetFolder {
public:
    // The usual places: beside the program, the installed share folder, the source tree.
    static std::vector<std::string> defaultCandidates();
    // The folder to use, or empty with a message naming every folder looked in.
    static std::string find(const std::string& given, const std::vector<std::string>& candidates,
                            std::string& error);
    static bool holdsAssets(const std::string& folder);
};
