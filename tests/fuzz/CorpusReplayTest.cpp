/*
 * Runs every file of the seed corpora through its fuzz entry point as an ordinary test, without a
 * fuzzer. A table pairs each corpus folder with its entry function, and the parameterised test
 * reads the folder, calls the function on each file and then checks that the listed files were
 * among them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

struct Target {
    const char* corpus;
    int (*entry)(const std::uint8_t*, std::size_t);
    // Files that must be in the corpus: the inputs that once broke the code.
    std::vector<const char*> reproducers;
};

const Target kTargets[] = {
    {"font", fuzzFontFile, {"bom.fnt"}},
    {"png",
     fuzzPngImage,
     {"png-empty-first-idat.png", "flipped-idat-byte.png", "short-palette.png"}},
    {"settings", fuzzSettingsFile, {"settings-values-at-int-max.txt", "oversized-line.txt"}},
    {"settings-lines", fuzzSettingsLines, {"values-at-int-max.txt"}},
    {"script", fuzzScriptLine, {"every-command.txt"}},
    {"history-rows", fuzzHistoryRows, {"times-at-int64-limits.bin", "unknown-operation.bin"}},
    {"history-file",
     fuzzHistoryFile,
     {"unknown-operation.sqlite", "null-cells.sqlite", "missing-column.sqlite", "empty.sqlite"}},
};

// Binary mode keeps every byte as it is, with no translation of line ends.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class CorpusReplayTest : public ::testing::TestWithParam<Target> {};

// A broken property traps and stops the whole program, which fails the test run.
TEST_P(CorpusReplayTest, EverySeedRunsCleanlyThroughTheFuzzedEntryPoint) {
    const Target& target = GetParam();
    // The folder has to exist, as directory_iterator throws otherwise.
    const fs::path folder = fs::path(REKEN_FUZZ_CORPUS_DIR) / target.corpus;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string bytes = readBytes(entry.path());
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        EXPECT_EQ(target.entry(data, bytes.size()), 0) << entry.path();
        names.push_back(entry.path().filename());
    }
    // Keeps an empty or nearly empty folder from passing just because the loop had little to run.
    EXPECT_GE(names.size(), 5u) << "a seed corpus of a handful of files at least";
    for (const char* reproducer : target.reproducers) {
        // Compares a std::string with a C string, so the text decides and not the pointer.
        EXPECT_NE(std::find(names.begin(), names.end(), reproducer), names.end()) << reproducer;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplayTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) {
                             // GoogleTest allows no hyphen in a parameter name, so "history-rows"
                             // becomes "history_rows".
                             std::string name = info.param.corpus;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
