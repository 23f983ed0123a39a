#include "desktop/DesktopOptions.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MAX_WINDOW_SIDE = 16384;

bool parseSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
        w <= 0 || h <= 0 || w > MAX_WINDOW_SIDE || h > MAX_WINDOW_SIDE) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::string DesktopOptions::usage() {
    return "usage: rekeneiland [options]\n"
           "  --size WxH      window size in pixels (default 480x720)\n"
           "  --lang CODE     device language, e.g. nl, es, en (default: from the locale)\n"
           "  --data-dir DIR  where the progress is kept (default: $XDG_DATA_HOME/rekeneiland)\n"
           "  --assets DIR    the folder holding hd/ and sd/ (default: found by itself)\n"
           "  --script FILE   run script commands in the window (- for standard input),\n"
           "                  then quit with the script's status\n";
}

std::string DesktopOptions::languageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string locale = environment(name);
        if (locale.empty()) {
            continue;
        }
        if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) {
            return "en";
        }
        return locale.substr(0, locale.find_first_of("_.@"));
    }
    return "";
}

std::string DesktopOptions::defaultDataDir() {
    const std::string xdg = environment("XDG_DATA_HOME");
    // The XDG rules ignore a relative path here.
    if (!xdg.empty() && xdg[0] == '/') {
        return xdg + "/rekeneiland";
    }
    const std::string home = environment("HOME");
    return home.empty() ? "" : home + "/.local/share/rekeneiland";
}

bool DesktopOptions::parse(int argc, char** argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "missing value after " + option;
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (option == "--size") {
            if (!value(text)) {
                return false;
            }
            if (!parseSize(text, windowWidth, windowHeight)) {
                error = "bad window size '" + text + "' (expected WxH, e.g. 480x720)";
                return false;
            }
        } else if (option == "--lang") {
            if (!value(language)) {
                return false;
            }
        } else if (option == "--data-dir") {
            if (!value(dataDir)) {
                return false;
            }
        } else if (option == "--assets") {
            if (!value(assetsDir)) {
                return false;
            }
        } else if (option == "--script") {
            if (!value(script)) {
                return false;
            }
        } else if (option == "--help" || option == "-h") {
            error = "";
            return false;
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    return true;
}
