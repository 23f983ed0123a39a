#include "headless/HeadlessOptions.h"

#include <cstdio>
#include <cstdlib>

#include "headless/HostOptions.h"

namespace {

bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0';
}

} // namespace

std::string HeadlessOptions::usage() {
    return "usage: headless [--data-dir DIR] [--lang CODE] [--frame WxH] [--log FILE|-] [--assets "
           "DIR]\n"
           "                [--script FILE|-] [--autoplay N [--answer-delay S] [--mistakes P]]\n"
           "                [--screenshots DIR]\n";
}

std::string HeadlessOptions::languageFromEnvironment() {
    const std::string language = HostOptions::localeLanguage();
    return language.empty() ? "en" : language;
}

bool HeadlessOptions::parse(int argc, char** argv, std::string& error) {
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
        double number = 0;
        if (option == "--data-dir") {
            if (!value(dataDir))
                return false;
        } else if (option == "--lang") {
            if (!value(language))
                return false;
        } else if (option == "--frame") {
            if (!value(text))
                return false;
            if (!HostOptions::parseSize(text, frameWidth, frameHeight)) {
                error = "bad frame size '" + text + "' (expected WxH, e.g. 640x960)";
                return false;
            }
        } else if (option == "--log") {
            if (!value(logFile))
                return false;
        } else if (option == "--assets") {
            if (!value(assetsDir))
                return false;
        } else if (option == "--screenshots") {
            if (!value(screenshotsDir))
                return false;
        } else if (option == "--script") {
            if (!value(script))
                return false;
        } else if (option == "--autoplay") {
            if (!value(text))
                return false;
            if (!parseNumber(text, number) || number < 1 || number > 100000 ||
                number != static_cast<int>(number)) {
                error = "bad level count '" + text + "'";
                return false;
            }
            autoplayLevels = static_cast<int>(number);
        } else if (option == "--answer-delay") {
            if (!value(text))
                return false;
            if (!parseNumber(text, answerDelay) || answerDelay < 0 || answerDelay > 3600) {
                error = "bad answer delay '" + text + "'";
                return false;
            }
        } else if (option == "--mistakes") {
            if (!value(text))
                return false;
            if (!parseNumber(text, mistakes) || mistakes < 0 || mistakes > 1) {
                error = "bad mistake probability '" + text + "' (0 to 1)";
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
    if (language.empty()) {
        language = languageFromEnvironment();
    }
    return true;
}
