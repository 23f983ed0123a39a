/*
 * Splits the input into lines and parses each as a script command. An accepted command must carry
 * the count of finite numbers that belongs to its name, and a path exactly when it takes one; a
 * refused line must come with a reason.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "host/ScriptRunner.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

// How many numbers each command carries once parsed.
int numbersOf(const std::string& name) {
    if (name == "wait" || name == "seconds") {
        return 1;
    }
    if (name == "tap") {
        return 2;
    }
    return name == "drag" ? 5 : 0;
}

} // namespace

int fuzzScriptLine(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t begin = 0;
    // With <= an empty text, or the end after a last newline, still gives one empty line to parse.
    while (begin <= text.size()) {
        // find gives npos on the last line, which min turns into the end of the text.
        const size_t end = std::min(text.find('\n', begin), text.size());
        const std::string line = text.substr(begin, end - begin);
        ScriptRunner::Command command;
        std::string why;
        if (ScriptRunner::parse(line, command, why)) {
            FUZZ_REQUIRE(static_cast<int>(command.numbers.size()) == numbersOf(command.name));
            for (double number : command.numbers) {
                FUZZ_REQUIRE(std::isfinite(number));
            }
            const bool takesPath = command.name == "dump" || command.name == "screenshot";
            FUZZ_REQUIRE(takesPath == !command.path.empty());
        } else {
            FUZZ_REQUIRE(!why.empty());
        }
        begin = end + 1;
    }
    return 0;
}
