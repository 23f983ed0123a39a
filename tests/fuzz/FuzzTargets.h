#pragma once

#include <cstddef>
#include <cstdint>

// The fuzzed entry points. Each takes any bytes, returns 0 and stops the process (a trap) when
// a property the code promises does not hold. libFuzzer calls them through
// LibFuzzerEntry.cpp; the corpus replay test calls them with every file of the seed corpora.
int fuzzFontFile(const std::uint8_t* data, std::size_t size);
int fuzzPngImage(const std::uint8_t* data, std::size_t size);
int fuzzSettingsFile(const std::uint8_t* data, std::size_t size);
// The bytes as the lines of a settings file with a correct checksum, so that mutations reach
// the line parser instead of failing the checksum.
int fuzzSettingsLines(const std::uint8_t* data, std::size_t size);
// Lines of a host script: each either parses into a command with its checked arguments or is
// refused with a reason.
int fuzzScriptLine(const std::uint8_t* data, std::size_t size);
// History rows of any values through the report, its JSON, the page and the CSV.
int fuzzHistoryRows(const std::uint8_t* data, std::size_t size);
// The bytes as a history file, through the export and the game's start-up check.
int fuzzHistoryFile(const std::uint8_t* data, std::size_t size);

// For the checks of a fuzz target, not the code it fuzzes: coverage there guides nothing and
// costs most of the time.
#if defined(__clang__)
#define FUZZ_CHECK_CODE __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_CHECK_CODE
#endif

// Stops the process when a fuzzed property is broken, so the fuzzer keeps the input.
#define FUZZ_REQUIRE(condition)                                                                    \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            __builtin_trap();                                                                      \
        }                                                                                          \
    } while (0)
