/*
 * Takes the first folder that has both an hd and an sd subfolder, and otherwise builds a message
 * listing the places that were tried.
 */
#include "host/AssetFolder.h"

#include <sys/stat.h>

#include "host/HostEnvironment.h"

#ifndef REKEN_SOURCE_ASSETS_DIR
#define REKEN_SOURCE_ASSETS_DIR "assets"
#endif

namespace {

bool isDirectory(const std::string& path) {
    struct stat info {};
    // stat() follows links, so a link to a folder counts; a path that does not exist simply gives
    // false.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool AssetFolder::holdsAssets(const std::string& folder) {
    return isDirectory(folder + "/hd") && isDirectory(folder + "/sd");
}

std::vector<std::string> AssetFolder::defaultCandidates() {
    const std::string here = HostEnvironment::executableFolder();
    // The order is the priority, since find() stops at the first match. The last entry is fixed
    // when compiling, and its default is relative to the working directory.
    return {here + "/assets", here + "/../share/rekeneiland/assets", REKEN_SOURCE_ASSETS_DIR};
}

std::string AssetFolder::find(const std::string& given, const std::vector<std::string>& candidates,
                              std::string& error) {
    if (!given.empty()) {
        if (holdsAssets(given)) {
            return given;
        }
        error = "no assets folder at " + given + " (it needs hd/ and sd/ inside)";
        return "";
    }
    std::string looked;
    for (const std::string& folder : candidates) {
        if (holdsAssets(folder)) {
            return folder;
        }
        looked += "\n  " + folder;
    }
    error = "no assets folder (with hd and sd inside) found; looked in:" + looked;
    return "";
}
