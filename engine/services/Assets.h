#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Finds asset files by plain name: root folder plus search paths such as "hd". Names from the
// game never reach outside the asset folder: a name with a path separator or ".." is refused.
class Assets {
public:
    static Assets& getInstance();

    void setRootFolder(std::string folder);
    const std::string& getRootFolder() const { return root; }
    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths; }

    static bool isPlainName(const std::string& name);
    // The full path of the first search path holding the file, or empty (no log line). A name
    // found once is not looked for on disk again until the folders change. Main thread only.
    std::string fullPathForName(const std::string& name) const;
    // Reads a whole file by name; false (with one log line) when refused, missing or unreadable.
    bool readFile(const std::string& name, std::string& bytes) const;

private:
    std::string findOnDisk(const std::string& name) const;

    std::string root = ".";
    std::vector<std::string> searchPaths;
    // Asset files do not move while the game runs: a lookup per name, not per sprite or sound.
    mutable std::unordered_map<std::string, std::string> foundPaths;
};

} // namespace engine
