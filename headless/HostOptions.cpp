/*
 * Reads a frame size and the user's language from text, storing nothing when a size is refused.
 */
#include "headless/HostOptions.h"

#include <cstdio>
#include <cstdlib>

bool HostOptions::parseSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // The fourth conversion must find nothing: 640x960 converts three items, 640x960p four, 640
    // only one.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
        w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

std::string HostOptions::localeLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        const std::string locale = value;
        if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) {
            return "en";
        }
        // Without a separator find_first_of gives npos, and the whole value is kept.
        return locale.substr(0, locale.find_first_of("_.@"));
    }
    return "";
}
