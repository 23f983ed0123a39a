#include "engine/services/Assets.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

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
    root = std::move(folder);
}

void Assets::setSearchPaths(std::vector<std::string> paths) {
    searchPaths = std::move(paths);
}

bool Assets::isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string Assets::fullPathForName(const std::string& name) const {
    if (!isPlainName(name)) {
        return {};
    }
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
    if (!isPlainName(name)) {
        logWarning("Assets: refused file name \"%s\"", name.c_str());
        return false;
    }
    std::string path = fullPathForName(name);
    if (path.empty()) {
        logWarning("Assets: file \"%s\" not found", name.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in.good() && !in.eof()) {
        logWarning("Assets: cannot read \"%s\"", name.c_str());
        return false;
    }
    bytes = content.str();
    return true;
}

} // namespace engine
