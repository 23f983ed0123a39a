/*
 * Keeps a table of options, each with a closure that checks a value and stores it in the caller's
 * variable, and runs a program's arguments through it. The add methods fill the table before
 * parse, which looks up each option, gathers the words of its value and hands them to the closure
 * as one string. The closures hold references, so those variables must still exist when parse
 * runs. Options take effect one by one: those before a bad one keep their new values.
 */
#include "host/CommandLine.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

CommandLine::CommandLine(std::string programName) : program(std::move(programName)) {}

// The limit of 18 digits keeps strtoll from overflowing, as long long holds 999999999999999999.
// Signs and blanks are refused, so "-5" fails, and value is left alone on failure.
bool CommandLine::parseInteger(const std::string& text, long long& value) {
    if (text.empty() || text.size() > 18) {
        return false;
    }
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

bool CommandLine::parseNumber(const std::string& text, double& value) {
    // strtod would skip leading blanks and take "nan", "inf" and hexadecimal forms.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' ||
                          text[0] == '+' || text[0] == '.')) {
        return false;
    }
    // The exponent's letter may pass: "1e3" goes on to strtod, while "0x10" and "1inf" are refused
    // here.
    for (char c : text) {
        if (c == 'x' || c == 'X' || std::isalpha(static_cast<unsigned char>(c)) != 0) {
            if (c != 'e' && c != 'E') {
                return false;
            }
        }
    }
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old value would refuse a
    // good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // Leftover text fails: "1.5 " stops at the blank, and "-" is not converted at all. "1e400"
    // fails on errno.
    return end != nullptr && *end == '\0' && errno == 0 && std::isfinite(value);
}

bool CommandLine::parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    long long w = 0, h = 0;
    // Both sides are checked as long long, before the casts to int. "640x960" gives 640 and 960;
    // in "640x960x2" the second part is "960x2", which parseInteger refuses, and "x960" fails on
    // its empty first part.
    if (x == std::string::npos || !parseInteger(text.substr(0, x), w) ||
        !parseInteger(text.substr(x + 1), h) || w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

void CommandLine::addText(const std::string& name, const std::string& valueName,
                          const std::string& help, std::string& target) {
    options.push_back({name, valueName, help, [&target](const std::string& value, std::string&) {
                           target = value;
                           return true;
                       }});
}

void CommandLine::addInteger(const std::string& name, const std::string& valueName,
                             const std::string& help, int& target, int min, int max) {
    options.push_back({name, valueName, help,
                       [&target, name, min, max](const std::string& value, std::string& error) {
                           long long number = 0;
                           // The range is checked before narrowing, so a number too big for int is
                           // refused, not wrapped.
                           if (!parseInteger(value, number) || number < min || number > max) {
                               error = name + " takes a whole number from " + std::to_string(min) +
                                       " to " + std::to_string(max) + ", not '" + value + "'";
                               return false;
                           }
                           target = static_cast<int>(number);
                           return true;
                       }});
}

void CommandLine::addNumber(const std::string& name, const std::string& valueName,
                            const std::string& help, double& target, double min, double max) {
    options.push_back({name, valueName, help,
                       [&target, name, min, max](const std::string& value, std::string& error) {
                           double number = 0;
                           if (!parseNumber(value, number) || number < min || number > max) {
                               char range[64];
                               std::snprintf(range, sizeof range, "%g to %g", min, max);
                               error =
                                   name + " takes a number from " + range + ", not '" + value + "'";
                               return false;
                           }
                           target = number;
                           return true;
                       }});
}

void CommandLine::addSize(const std::string& name, const std::string& help, int& width,
                          int& height) {
    addSize(name, help, width, height, 1, 1, "a size as WxH (e.g. 640x960)");
}

void CommandLine::addSize(const std::string& name, const std::string& help, int& width, int& height,
                          int minWidth, int minHeight, const std::string& accepted) {
    options.push_back({name, "WxH", help,
                       [&width, &height, name, minWidth, minHeight,
                        accepted](const std::string& value, std::string& error) {
                           int w = 0, h = 0;
                           if (!parseSize(value, w, h) || w < minWidth || h < minHeight) {
                               error = name + " takes " + accepted + ", not '" + value + "'";
                               return false;
                           }
                           width = w;
                           height = h;
                           return true;
                       }});
}

void CommandLine::addTextPair(const std::string& name, const std::string& valueNames,
                              const std::string& help, bool& given, std::string& first,
                              std::string& second) {
    Option option{name, valueNames, help,
                  [&given, &first, &second](const std::string& value, std::string&) {
                      given = true;
                      // parse joins the two words with a line break, and the first line break
                      // parts them again.
                      const size_t split = value.find('\n');
                      first = value.substr(0, split);
                      second = value.substr(split + 1);
                      return true;
                  }};
    // With the default of 1, parse would pass a single word without a line break, and both strings
    // would get it whole: split would be npos, and npos + 1 wraps to 0.
    option.words = 2;
    options.push_back(option);
}

void CommandLine::addFlag(const std::string& name, const std::string& help, bool& target) {
    // The empty valueName makes parse take no word, so whatever follows is read as the next
    // option.
    options.push_back({name, "", help, [&target](const std::string&, std::string&) {
                           target = true;
                           return true;
                       }});
}

void CommandLine::addFlagWithOptionalText(const std::string& name, const std::string& valueName,
                                          const std::string& help, bool& given,
                                          std::string& target) {
    options.push_back({name, valueName, help,
                       [&given, &target](const std::string& value, std::string&) {
                           given = true;
                           // Without a value this is the empty string, replacing what target held;
                           // given tells a bare flag from an absent one.
                           target = value;
                           return true;
                       },
                       true});
}

const CommandLine::Option* CommandLine::find(const std::string& name) const {
    // Names must match whole, so "--lang=nl" is unknown; of two entries with one name, the first
    // is used.
    for (const Option& option : options) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

CommandLine::Result CommandLine::parse(int argc, const char* const* argv,
                                       std::string& error) const {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Help ends the parse at once: later words go unchecked, but a bad option before it has
        // already returned Error.
        if (word == "--help" || word == "-h") {
            return Result::Help;
        }
        const Option* option = find(word);
        if (option == nullptr) {
            error = "unknown option " + word;
            return Result::Error;
        }
        std::string value;
        if (!option->valueName.empty()) {
            // "-" alone is a value (standard input or output); "--x" is the next option.
            int given = 0;
            // The bound is tested before argv is read. A single dash does not end a value, so "-5"
            // can be one. In "--rename-child OLD --lang", given stops at 1 and the option is
            // refused for lack of its second word.
            while (given < option->words && i + 1 + given < argc &&
                   std::string(argv[i + 1 + given]).rfind("--", 0) != 0) {
                ++given;
            }
            if (given < option->words && !(given == 0 && option->valueOptional)) {
                error =
                    word + (option->words == 1 ? " needs a value" : " needs " + option->valueName);
                return Result::Error;
            }
            for (int w = 0; w < given; ++w) {
                // This moves the outer loop's index over the value, so its own step lands on the
                // next option: from an option at 1 with two words, i becomes 3, then 4.
                value += (w > 0 ? "\n" : "") + std::string(argv[++i]);
            }
        }
        if (!option->take(value, error)) {
            return Result::Error;
        }
    }
    return Result::Run;
}

std::string CommandLine::usage() const {
    std::string text = "usage: " + program + " [options]\n";
    for (const Option& option : options) {
        std::string left = "  " + option.name;
        if (!option.valueName.empty()) {
            left += option.valueOptional ? " [" + option.valueName + "]" : " " + option.valueName;
        }
        // "  --lang LANG" is 13 characters and gets 13 blanks. At 26 or more no gap would be left
        // before the help, so the help goes on a line of its own.
        if (left.size() < 26) {
            left.resize(26, ' ');
        } else {
            left += "\n" + std::string(26, ' ');
        }
        text += left + option.help + "\n";
    }
    return text;
}
