/*
 * Turns a plain asset name into a path on disk and reads the file behind it. readFile goes through
 * fullPathForName, which answers from foundPaths or else lets findOnDisk try the search paths in
 * order and then the root itself. Found paths are built from the root and search paths, so
 * changing either empties the cache.
 */
#include "engine/services/Assets.h"

#include <sys/stat.h>

#include "engine/base/FileBytes.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

Assets& Assets::getInstance() {
    static Assets assets;
    return assets;
}

void Assets::setRootFolder(std::string folder) {
    if (folder == root) {
        return;
    }
    root = std::move(folder);
    foundPaths.clear();
}

void Assets::setSearchPaths(std::vector<std::string> paths) {
    if (paths == searchPaths) {
        return;
    }
    searchPaths = std::move(paths);
    foundPaths.clear();
}

// Two dots in a row are refused anywhere, even in a..b.png. A zero byte is refused because stat
// would read the name only up to it.
bool Assets::isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string Assets::fullPathForName(const std::string& name) const {
    if (auto known = foundPaths.find(name); known != foundPaths.end()) {
        return known->second;
    }
    if (!isPlainName(name)) {
        return {};
    }
    std::string path = findOnDisk(name);
    // Misses are not remembered, so a file that appears later is still found.
    if (!path.empty()) {
        foundPaths.emplace(name, path);
    }
    return path;
}

std::string Assets::findOnDisk(const std::string& name) const {
    for (const std::string& folder : searchPaths) {
        std::string path = root + "/" + folder + "/" + name;
        if (isRegularFile(path)) {
            return path;
        }
    }
    std::string path = root + "/" + name;
    return isRegularFile(path) ? path : std::string();
}

bool Assets::readFile(const std::string& name, std::string& bytes) const {
    // Checked here as well so that a refused name gets its own log line; fullPathForName returns
    // empty for refused and missing alike.
    if (!isPlainName(name)) {
        logWarning("Assets: refused file name \"%s\"", name.c_str());
        return false;
    }
    std::string path = fullPathForName(name);
    if (path.empty()) {
        logWarning("Assets: file \"%s\" not found", name.c_str());
        return false;
    }
    if (!FileBytes::read(path, bytes)) {
        logWarning("Assets: cannot read \"%s\"", name.c_str());
        return false;
    }
    return true;
}

} // namespace engine
