#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/FileSettingsBackend.h"
#include "engine/services/SettingsStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, int>;

// FNV-1a 64, written out here so the file format is checked against the published hash.
std::string checksumHex(const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        hash = (hash ^ byte) * 0x100000001b3ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// A body with a correct checksum line, so only its lines can make it fail.
std::string sealed(const std::string& body) {
    return body + "#checksum=" + checksumHex(body) + "\n";
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class FileSettingsBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/settings-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        previousSink = setLogSink(
            [this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        setLogSink(previousSink);
        SettingsStore::getInstance().reset();
        fs::remove_all(root);
    }

    fs::path file(const std::string& name) const { return root / name; }
    Values loadFresh() const { return FileSettingsBackend(root).load(); }
    std::vector<std::string> fileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root)) {
            names.push_back(entry.path().filename());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    std::vector<std::string> logLines;
    LogSink previousSink;
};

TEST_F(FileSettingsBackendTest, StoreRoundTripsThroughAFolderCreatedOnFirstFlush) {
    fs::path folder = root / "data" / "rekeneiland";
    SettingsStore& settings = SettingsStore::getInstance();
    settings.setBackend(std::make_unique<FileSettingsBackend>(folder));
    EXPECT_TRUE(settings.values().empty());
    EXPECT_FALSE(fs::exists(folder)) << "loading creates nothing";

    const Values stored = {{"unlocklevel", 12}, {"highscore89", INT_MAX},
                           {"lowest", INT_MIN}, {"status.aantalkeergestart", 3},
                           {"#checksum", 5},    {"with space", -1}};
    for (const auto& [key, value] : stored) {
        settings.setIntegerForKey(key, value);
    }
    ASSERT_TRUE(settings.flush());
    EXPECT_TRUE(fs::is_regular_file(folder / "settings.txt"));

    settings.reset();
    settings.setBackend(std::make_unique<FileSettingsBackend>(folder));
    EXPECT_EQ(settings.values(), stored);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(FileSettingsBackendTest, FileHoldsSortedLinesAndAChecksumOfThem) {
    FileSettingsBackend backend(root);
    ASSERT_TRUE(backend.save({}));
    EXPECT_EQ(readFile(file("settings.txt")), "#checksum=cbf29ce484222325\n");

    ASSERT_TRUE(backend.save({{"zebra", 3}, {"apple", -2}, {"mango", 0}}));
    const std::string body = "apple=-2\nmango=0\nzebra=3\n";
    EXPECT_EQ(readFile(file("settings.txt")), body + "#checksum=" + checksumHex(body) + "\n");

    EXPECT_EQ(FileSettingsBackend::parse(sealed("ok=5\nneg=-7\n")),
              (Values{{"ok", 5}, {"neg", -7}}));
}

TEST_F(FileSettingsBackendTest, BackupHoldsTheGenerationBeforeTheLast) {
    FileSettingsBackend backend(root);
    for (int generation = 1; generation <= 3; ++generation) {
        ASSERT_TRUE(backend.save({{"generation", generation}}));
    }
    EXPECT_EQ(readFile(file("settings.txt")), FileSettingsBackend::serialize({{"generation", 3}}));
    EXPECT_EQ(readFile(file("settings.txt.bak")),
              FileSettingsBackend::serialize({{"generation", 2}}));
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"settings.txt", "settings.txt.bak"}));
}

TEST_F(FileSettingsBackendTest, FileDamagedSinceLoadingNeverBecomesTheBackup) {
    FileSettingsBackend backend(root);
    ASSERT_TRUE(backend.save({{"generation", 1}}));
    ASSERT_TRUE(backend.save({{"generation", 2}}));
    writeFile(file("settings.txt"), "generation=2\ncut");

    EXPECT_TRUE(backend.save({{"generation", 3}}));
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_EQ(readFile(file("settings.txt.damaged-1")), "generation=2\ncut");
    EXPECT_EQ(readFile(file("settings.txt.bak")),
              FileSettingsBackend::serialize({{"generation", 1}}));
    EXPECT_EQ(loadFresh(), (Values{{"generation", 3}}));
}

TEST_F(FileSettingsBackendTest, StopBetweenWriteAndReplaceKeepsBothGenerations) {
    FileSettingsBackend backend(root);
    ASSERT_TRUE(backend.save({{"generation", 1}}));
    ASSERT_TRUE(backend.save({{"generation", 2}}));
    const std::string second = readFile(file("settings.txt"));
    const std::string first = readFile(file("settings.txt.bak"));
    const std::string third = FileSettingsBackend::serialize({{"generation", 3}});

    bool newGenerationWasOnDisk = false;
    backend.setBeforeReplaceHook([&] {
        for (const std::string& name : fileNames()) {
            newGenerationWasOnDisk |= name != "settings.txt" && readFile(file(name)) == third;
        }
        return false;
    });
    EXPECT_FALSE(backend.save({{"generation", 3}}));
    EXPECT_TRUE(newGenerationWasOnDisk) << "the hook runs once the new file is written";
    EXPECT_EQ(logLines.size(), 1u);

    EXPECT_EQ(readFile(file("settings.txt")), second);
    EXPECT_EQ(readFile(file("settings.txt.bak")), first);
    EXPECT_EQ(loadFresh(), (Values{{"generation", 2}}));

    // The next launch saves over what the stopped save left behind.
    FileSettingsBackend relaunched(root);
    ASSERT_TRUE(relaunched.save({{"generation", 4}}));
    EXPECT_EQ(loadFresh(), (Values{{"generation", 4}}));
    EXPECT_EQ(readFile(file("settings.txt.bak")), second);
}

TEST_F(FileSettingsBackendTest, DamagedFileIsKeptAsideAndTheBackupLoaded) {
    const std::string good =
        FileSettingsBackend::serialize({{"highscore4", 250}, {"unlocklevel", 7}});
    std::string badChecksum = good;
    badChecksum[badChecksum.find("250")] = '3';
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"garbage bytes", std::string("\x00\xff\x13garbage\x7f", 12)},
        {"empty file", ""},
        {"cut inside the checksum line", good.substr(0, good.size() - 5)},
        {"cut at a line end", "highscore4=250\n"},
        {"checksum that does not match", badChecksum},
        {"value above 32 bits", sealed("unlocklevel=2147483648\n")},
        {"value below 32 bits", sealed("unlocklevel=-2147483649\n")},
        {"value not a number", sealed("unlocklevel=12x\n")},
        {"empty value", sealed("unlocklevel=\n")},
        {"line without '='", sealed("unlocklevel\n")},
        {"empty line", sealed("unlocklevel=1\n\n")},
        {"empty key", sealed("=5\n")},
    };
    const Values backup = {{"unlocklevel", 5}};
    for (const auto& input : damaged) {
        SCOPED_TRACE(input.what);
        fs::remove_all(root);
        fs::create_directory(root);
        writeFile(file("settings.txt"), input.bytes);
        writeFile(file("settings.txt.bak"), FileSettingsBackend::serialize(backup));
        logLines.clear();

        FileSettingsBackend backend(root);
        EXPECT_EQ(backend.load(), backup);
        EXPECT_EQ(readFile(file("settings.txt.damaged-1")), input.bytes);
        EXPECT_FALSE(fs::exists(file("settings.txt")));
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("settings.txt"), std::string::npos) << logLines[0];

        // Saving on from the backup keeps it as the one good older generation.
        ASSERT_TRUE(backend.save({{"unlocklevel", 6}}));
        EXPECT_EQ(FileSettingsBackend(root).load(), (Values{{"unlocklevel", 6}}));
        EXPECT_EQ(readFile(file("settings.txt.bak")), FileSettingsBackend::serialize(backup));
    }
}

TEST_F(FileSettingsBackendTest, BothGenerationsDamagedStartsEmptyAndOverwritesNothing) {
    writeFile(file("settings.txt.damaged-1"), "from an earlier launch");
    writeFile(file("settings.txt"), "unlocklevel=9\n");
    writeFile(file("settings.txt.bak"), "\x01\x02");

    EXPECT_TRUE(loadFresh().empty());
    EXPECT_EQ(logLines.size(), 2u);
    EXPECT_EQ(readFile(file("settings.txt.damaged-1")), "from an earlier launch");
    EXPECT_EQ(readFile(file("settings.txt.damaged-2")), "unlocklevel=9\n");
    EXPECT_EQ(readFile(file("settings.txt.bak.damaged-1")), "\x01\x02");
    EXPECT_EQ(fileNames(),
              (std::vector<std::string>{"settings.txt.bak.damaged-1", "settings.txt.damaged-1",
                                        "settings.txt.damaged-2"}));
}

TEST_F(FileSettingsBackendTest, MissingFileFallsBackToTheBackup) {
    writeFile(file("settings.txt.bak"), FileSettingsBackend::serialize({{"unlocklevel", 8}}));
    EXPECT_EQ(loadFresh(), (Values{{"unlocklevel", 8}}));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(FileSettingsBackendTest, FailedSaveLogsOneLineAndKeepsThePreviousGeneration) {
    // A plain file where the data folder should go.
    writeFile(file("occupied"), "");
    FileSettingsBackend blockedFolder(root / "occupied" / "data");
    EXPECT_TRUE(blockedFolder.load().empty());
    EXPECT_FALSE(blockedFolder.save({{"unlocklevel", 2}}));
    EXPECT_EQ(logLines.size(), 1u);

    // A folder where the backup should go, so the current file cannot be kept.
    FileSettingsBackend backend(root);
    ASSERT_TRUE(backend.save({{"unlocklevel", 3}}));
    const std::string previous = readFile(file("settings.txt"));
    fs::create_directories(root / "settings.txt.bak" / "inside");
    logLines.clear();
    EXPECT_FALSE(backend.save({{"unlocklevel", 4}}));
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_EQ(readFile(file("settings.txt")), previous);
    EXPECT_EQ(loadFresh(), (Values{{"unlocklevel", 3}}));
}

} // namespace
