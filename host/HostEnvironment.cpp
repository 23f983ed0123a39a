/*
 * Finds the language, data folder and program folder from environment variables and the link
 * /proc/self/exe, with an empty string or "." as the answer when nothing usable is found.
 */
#include "host/HostEnvironment.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// Unset and empty variables look the same to the callers.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::string HostEnvironment::localeLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string locale = environment(name);
        if (locale.empty()) {
            continue;
        }
        if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) {
            return "en";
        }
        // Without a separator the search gives npos, so a plain "nl" is returned whole.
        return locale.substr(0, locale.find_first_of("_.@"));
    }
    return "";
}

std::string HostEnvironment::defaultDataDir() {
    const std::string xdg = environment("XDG_DATA_HOME");
    // The XDG rules ignore a relative path here.
    if (!xdg.empty() && xdg[0] == '/') {
        return xdg + "/rekeneiland";
    }
    const std::string home = environment("HOME");
    return home.empty() ? "" : home + "/.local/share/rekeneiland";
}

std::string HostEnvironment::executableFolder() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        return ".";
    }
    // readlink adds no terminating zero, so the length must bound the string.
    const std::string full(path, static_cast<size_t>(length));
    return full.substr(0, full.find_last_of('/'));
}
