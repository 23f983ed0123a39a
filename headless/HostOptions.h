#pragma once

#include <string>

// Option parsing shared by the hosts that take a command line (headless and desktop).
class HostOptions {
public:
    static constexpr int MAX_SIDE = 16384;

    // "WxH" (or "WXH") with both sides 1..MAX_SIDE.
    static bool parseSize(const std::string& text, int& width, int& height);
    // The language of LC_ALL, LC_MESSAGES or LANG ("nl_NL.UTF-8" gives "nl", "C" gives "en"),
    // or empty when none is set.
    static std::string localeLanguage();
};
