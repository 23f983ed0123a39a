#include "desktop/DesktopOptions.h"

#include <cstdio>
#include <cstdlib>

#include "headless/HostOptions.h"

namespace {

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
    return HostOptions::localeLanguage();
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
            if (!HostOptions::parseSize(text, windowWidth, windowHeight)) {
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
