#pragma once

#include <functional>
#include <string>
#include <vector>

// A host's options as a table, parsed by one loop: each option names its value, says what it is
// for, and checks and stores what it is given. Values are the next word ("--lang nl"); a missing
// value, or one that is another option, is an error naming the option.
class CommandLine {
public:
    static constexpr int MAX_SIDE = 16384;

    enum class Result { Run, Help, Error };

    explicit CommandLine(std::string programName);

    void addText(const std::string& name, const std::string& valueName, const std::string& help,
                 std::string& target);
    // Plain decimal digits within [min, max].
    void addInteger(const std::string& name, const std::string& valueName, const std::string& help,
                    int& target, int min, int max);
    // A finite decimal number within [min, max].
    void addNumber(const std::string& name, const std::string& valueName, const std::string& help,
                   double& target, double min, double max);
    // "WxH" with both sides 1..MAX_SIDE.
    void addSize(const std::string& name, const std::string& help, int& width, int& height);
    // Two words ("--rename-child OLD NEW"); valueNames names both ("OLD NEW").
    void addTextPair(const std::string& name, const std::string& valueNames,
                     const std::string& help, bool& given, std::string& first, std::string& second);
    // "WxH" of at least minWidth x minHeight (sides up to MAX_SIDE); a refusal says the option
    // takes what accepted says.
    void addSize(const std::string& name, const std::string& help, int& width, int& height,
                 int minWidth, int minHeight, const std::string& accepted);
    void addFlag(const std::string& name, const std::string& help, bool& target);
    // A flag that may be followed by a value ("--report" or "--report FILE").
    void addFlagWithOptionalText(const std::string& name, const std::string& valueName,
                                 const std::string& help, bool& given, std::string& target);

    // Run: every option was good; Help: --help or -h was given; Error: error says why.
    Result parse(int argc, const char* const* argv, std::string& error) const;
    std::string usage() const;

    static bool parseSize(const std::string& text, int& width, int& height);
    static bool parseInteger(const std::string& text, long long& value);
    static bool parseNumber(const std::string& text, double& value);

private:
    struct Option {
        std::string name;
        std::string valueName; // empty: a flag
        std::string help;
        std::function<bool(const std::string& value, std::string& error)> take;
        bool valueOptional = false;
        int words = 1; // the words a value takes
    };
    const Option* find(const std::string& name) const;

    std::string program;
    std::vector<Option> options;
};
