/*
 * Exercises a settings backend that keeps a map of ints in settings.txt under a checksum and the
 * generation before it in settings.txt.bak. The fixture gives each test its own temporary folder
 * and captures the log, since the number of log lines is part of what is checked. The backend's
 * POSIX calls can be replaced by a recorder that forwards them or makes chosen ones fail. The
 * fault tests first count the calls of a clean save, then fail or stop at each one in turn.
 * Results are judged by a fresh backend on the same folder, by raw bytes and by the file names
 * left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/services/FileSettingsBackend.h"
#include "engine/services/SettingsStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, int>;

// FNV-1a 64, written out here so the file format is checked against the published hash.
std::string checksumHex(const std::string& bytes) {
    // The hash relies on unsigned 64-bit arithmetic: the multiplication below wraps modulo 2^64,
    // which is part of FNV-1a and not an overflow to guard against.
    uint64_t hash = 0xcbf29ce484222325ull;
    // Taking each byte as unsigned char matters: a negative char would be sign-extended and flip
    // the upper 56 bits of the hash in the xor.
    for (unsigned char byte : bytes) {
        hash = (hash ^ byte) * 0x100000001b3ull;
    }
    // Sixteen digits and the terminating NUL. The format pads with leading zeros, so the checksum
    // has the same width for small hashes.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// A body with a correct checksum line, so only its lines can make it fail.
std::string sealed(const std::string& body) {
    // The checksum covers the body up to and including its last newline, but not the checksum line
    // itself.
    return body + "#checksum=" + checksumHex(body) + "\n";
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// a comparison with expected contents fails instead of throwing.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The temporary stream is closed at the end of the statement, so the bytes can be read back on the
// next line. An existing file is truncated and rewritten in place.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// One call the backend made to the disk: what it was and the path it touched (for fd calls the
// path the fd was opened with).
struct FileCall {
    // The name passed to failed(), such as "open" or "fsync"; the fault functions match on it.
    std::string operation;
    // For link and rename this is the destination, because that is the name the call brings into
    // being.
    std::string path;
};

// The POSIX file calls, each recorded; `fault` names the errno a call fails with (0: it runs).
class RecordingFiles {
public:
    // Runs after the call was added to `calls`, so a fault can tell from calls.size() which step
    // it is looking at.
    std::function<int(const FileCall&)> fault = [](const FileCall&) { return 0; };
    // Failed calls are kept here too, in the order they were made.
    std::vector<FileCall> calls;

    // The lambdas capture this object, so it has to be alive whenever a backend holding these
    // operations makes a file call.
    FileSettingsBackend::FileOperations operations() {
        FileSettingsBackend::FileOperations ops;
        ops.open = [this](const char* path, int flags, mode_t mode) {
            int fd = failed("open", path) ? -1 : ::open(path, flags, mode);
            if (fd >= 0) {
                // Closed fd numbers are handed out again by the kernel, so a successful open
                // overwrites whatever path the number stood for before; close erases nothing.
                openPaths[fd] = path;
            }
            return fd;
        };
        ops.read = [this](int fd, void* buffer, size_t size) -> ssize_t {
            return failed("read", openPaths[fd]) ? -1 : ::read(fd, buffer, size);
        };
        ops.write = [this](int fd, const void* bytes, size_t size) -> ssize_t {
            return failed("write", openPaths[fd]) ? -1 : ::write(fd, bytes, size);
        };
        ops.fsync = [this](int fd) { return failed("fsync", openPaths[fd]) ? -1 : ::fsync(fd); };
        // A failed close still releases the fd, as on Linux.
        ops.close = [this](int fd) {
            // The fault is consulted while openPaths still names this fd. Its answer only decides
            // the return value, since the real close happens either way and a faulted run leaks no
            // descriptors.
            bool fail = failed("close", openPaths[fd]);
            ::close(fd);
            return fail ? -1 : 0;
        };
        ops.mkdir = [this](const char* path, mode_t mode) {
            return failed("mkdir", path) ? -1 : ::mkdir(path, mode);
        };
        ops.link = [this](const char* from, const char* to) {
            return failed("link", to) ? -1 : ::link(from, to);
        };
        ops.rename = [this](const char* from, const char* to) {
            return failed("rename", to) ? -1 : ::rename(from, to);
        };
        ops.unlink = [this](const char* path) {
            return failed("unlink", path) ? -1 : ::unlink(path);
        };
        return ops;
    }

private:
    // Shared first step of every operation: it records the call, asks the fault about it and
    // returns true when the real call must be skipped. errno is set only then, so a forwarded call
    // reports its own error.
    bool failed(const char* operation, const std::string& path) {
        calls.push_back({operation, path});
        int error = fault(calls.back());
        if (error != 0) {
            errno = error;
        }
        return error != 0;
    }

    // Maps an open fd to its path, because read, write, fsync and close receive only the number.
    // An fd that was not opened through this recorder shows up with an empty path.
    std::map<int, std::string> openPaths;
};

// Isolates the tests from each other: a private folder on disk, a captured log, and a clean
// SettingsStore afterwards, since that store is shared by the whole process.
class FileSettingsBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/settings-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // setLogSink hands back the sink it replaces. The new one captures the fixture, so it must
        // be taken out again before the fixture is destroyed.
        previousSink = setLogSink(
            [this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // The sink goes back first, so anything logged while the store is reset goes to the
        // previous sink and no longer to this fixture.
        setLogSink(previousSink);
        SettingsStore::getInstance().reset();
        fs::remove_all(root);
    }

    fs::path file(const std::string& name) const { return root / name; }
    // A new backend remembers nothing of earlier loads and saves, so this shows what the next
    // launch would see. Although const, it can change the folder: loading moves damaged files
    // aside.
    Values loadFresh() const { return FileSettingsBackend(root).load(); }
    std::vector<std::string> fileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root)) {
            names.push_back(entry.path().filename());
        }
        // directory_iterator gives entries in no set order, so they are sorted to compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    std::vector<std::string> logLines;
    LogSink previousSink;
};

// Goes through SettingsStore instead of calling the backend directly. Neither data nor the folder
// below it exists, so the first flush has to create both levels.
TEST_F(FileSettingsBackendTest, StoreRoundTripsThroughAFolderCreatedOnFirstFlush) {
    fs::path folder = root / "data" / "rekeneiland";
    SettingsStore& settings = SettingsStore::getInstance();
    settings.setBackend(std::make_unique<FileSettingsBackend>(folder));
    EXPECT_TRUE(settings.values().empty());
    EXPECT_FALSE(fs::exists(folder)) << "loading creates nothing";

    // Covers both ends of the int range, a key with a dot, one with a space, and a key named like
    // the checksum line, which the parser has to tell apart from the real one.
    const Values stored = {{"unlocklevel", 12}, {"highscore89", INT_MAX},
                           {"lowest", INT_MIN}, {"status.aantalkeergestart", 3},
                           {"#checksum", 5},    {"with space", -1}};
    for (const auto& [key, value] : stored) {
        settings.setIntegerForKey(key, value);
    }
    ASSERT_TRUE(settings.flush());
    EXPECT_TRUE(fs::is_regular_file(folder / "settings.txt"));

    // Start the store over, so that the values compared below have to come from the file and not
    // from memory.
    settings.reset();
    settings.setBackend(std::make_unique<FileSettingsBackend>(folder));
    EXPECT_EQ(settings.values(), stored);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(FileSettingsBackendTest, FileHoldsSortedLinesAndAChecksumOfThem) {
    FileSettingsBackend backend(root);
    ASSERT_TRUE(backend.save({}));
    // An empty map gives an empty body, and the hash of no bytes is the unchanged start value from
    // checksumHex. So even an empty store has a file that can be verified.
    EXPECT_EQ(readFile(file("settings.txt")), "#checksum=cbf29ce484222325\n");

    // The keys are passed out of order on purpose. Values is a std::map, so they are written as
    // apple, mango, zebra, and equal settings give equal bytes.
    ASSERT_TRUE(backend.save({{"zebra", 3}, {"apple", -2}, {"mango", 0}}));
    const std::string body = "apple=-2\nmango=0\nzebra=3\n";
    EXPECT_EQ(readFile(file("settings.txt")), body + "#checksum=" + checksumHex(body) + "\n");

    // parse gives an empty result for refused input, so comparing with a map also checks that the
    // body was accepted. The extra parentheses keep the macro from splitting the braces at their
    // commas.
    EXPECT_EQ(FileSettingsBackend::parse(sealed("ok=5\nneg=-7\n")),
              (Values{{"ok", 5}, {"neg", -7}}));
}

// Each save moves the generations down by one: after the third, settings.txt holds 3, the backup
// holds 2, and 1 is gone.
TEST_F(FileSettingsBackendTest, BackupHoldsTheGenerationBeforeTheLast) {
    FileSettingsBackend backend(root);
    for (int generation = 1; generation <= 3; ++generation) {
        ASSERT_TRUE(backend.save({{"generation", generation}}));
    }
    EXPECT_EQ(readFile(file("settings.txt")), FileSettingsBackend::serialize({{"generation", 3}}));
    EXPECT_EQ(readFile(file("settings.txt.bak")),
              FileSettingsBackend::serialize({{"generation", 2}}));
    // The exact list also shows that a finished save leaves no temporary file behind.
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"settings.txt", "settings.txt.bak"}));
}

// If the save simply turned the current file into the backup, the cut file would replace
// generation 1, the last good one. It has to go to a damaged name instead, while the save itself
// succeeds.
TEST_F(FileSettingsBackendTest, FileDamagedSinceLoadingNeverBecomesTheBackup) {
    FileSettingsBackend backend(root);
    ASSERT_TRUE(backend.save({{"generation", 1}}));
    ASSERT_TRUE(backend.save({{"generation", 2}}));
    // The checksum line is gone and the last line has no '=', so these bytes cannot pass as a
    // settings file.
    writeFile(file("settings.txt"), "generation=2\ncut");

    EXPECT_TRUE(backend.save({{"generation", 3}}));
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_EQ(readFile(file("settings.txt.damaged-1")), "generation=2\ncut");
    EXPECT_EQ(readFile(file("settings.txt.bak")),
              FileSettingsBackend::serialize({{"generation", 1}}));
    EXPECT_EQ(loadFresh(), (Values{{"generation", 3}}));
}

// The file this backend wrote or read whole is not read and parsed again before it becomes the
// backup; one changed by anyone else is (above: damaged since loading).
TEST_F(FileSettingsBackendTest, AFileThisBackendWroteOrReadIsNotReadAgainBeforeTheBackup) {
    // Generation 1 has to be on disk before the load round; the last line of the loop puts it back
    // for the round after.
    ASSERT_TRUE(FileSettingsBackend(root).save({{"generation", 1}}));
    struct Case {
        const char* name;
        // Chooses how the backend gets to know the file: by loading it or by saving it.
        bool loadFirst;
    };
    for (const Case& c : {Case{"after a save", false}, Case{"after a load", true}}) {
        SCOPED_TRACE(c.name);
        FileSettingsBackend backend(root);
        if (c.loadFirst) {
            EXPECT_EQ(backend.load(), (Values{{"generation", 1}}));
        } else {
            ASSERT_TRUE(backend.save({{"generation", 1}}));
        }
        // The recorder goes in after the preparation, so `files.calls` holds only the calls of the
        // save being tested.
        RecordingFiles files;
        backend.setFileOperations(files.operations());
        ASSERT_TRUE(backend.save({{"generation", 2}}));
        for (const FileCall& call : files.calls) {
            // Only reads of settings.txt itself count here; the save may read other files.
            EXPECT_FALSE(call.operation == "read" && call.path == file("settings.txt").string())
                << "read the settings file again";
        }
        EXPECT_EQ(readFile(file("settings.txt.bak")),
                  FileSettingsBackend::serialize({{"generation", 1}}));
        EXPECT_EQ(loadFresh(), (Values{{"generation", 2}}));
        ASSERT_TRUE(FileSettingsBackend(root).save({{"generation", 1}}));
    }
    EXPECT_TRUE(logLines.empty());
}

// A save of what the file this backend wrote or read already holds touches no file; anything
// else, or a file changed since by anyone else, is written as always.
TEST_F(FileSettingsBackendTest, ASaveOfWhatTheFileHoldsWritesNothing) {
    ASSERT_TRUE(FileSettingsBackend(root).save({{"generation", 1}}));
    // `changedByOthers` replaces the file behind the backend's back, and `written` says whether
    // the save has to touch the disk.
    const struct {
        const char* what;
        bool loadFirst;
        Values saved;
        bool changedByOthers;
        bool written;
    } cases[] = {
        {"the same after a load", true, {{"generation", 1}}, false, false},
        {"the same after a save", false, {{"generation", 1}}, false, false},
        {"a changed value", true, {{"generation", 2}}, false, true},
        {"a new key", true, {{"generation", 1}, {"more", 0}}, false, true},
        {"the same over a file rewritten since", true, {{"generation", 1}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileSettingsBackend backend(root);
        if (c.loadFirst) {
            ASSERT_EQ(backend.load(), (Values{{"generation", 1}}));
        } else {
            ASSERT_TRUE(backend.save({{"generation", 1}}));
        }
        if (c.changedByOthers) {
            // The replacement has the same bytes but is a different file, moved into place. Equal
            // values are therefore not enough to skip the write; the file must still be the one
            // the backend knows.
            writeFile(file("other"), FileSettingsBackend::serialize({{"generation", 1}}));
            fs::rename(file("other"), file("settings.txt"));
        }
        RecordingFiles files;
        backend.setFileOperations(files.operations());
        ASSERT_TRUE(backend.save(c.saved));
        // Skipping means no recorded call at all, not even an open to look at the file.
        EXPECT_EQ(!files.calls.empty(), c.written);
        EXPECT_EQ(loadFresh(), c.saved);
        // The next round expects generation 1 again, and a separate backend restores it because
        // this one goes out of scope here.
        ASSERT_TRUE(FileSettingsBackend(root).save({{"generation", 1}}));
    }
    EXPECT_TRUE(logLines.empty());
}

// Before the stopped save settings.txt holds 2 and the backup holds 1. The hook runs after the new
// file is written and before anything is replaced, which stands for an app killed at that point.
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
            // Looks for generation 3 in every file except settings.txt, so the test does not
            // depend on the name of the temporary file.
            newGenerationWasOnDisk |= name != "settings.txt" && readFile(file(name)) == third;
        }
        // Returning false makes the save give up here and report failure.
        return false;
    });
    EXPECT_FALSE(backend.save({{"generation", 3}}));
    EXPECT_TRUE(newGenerationWasOnDisk) << "the hook runs once the new file is written";
    EXPECT_EQ(logLines.size(), 1u);

    EXPECT_EQ(readFile(file("settings.txt")), second);
    // The backup has to be untouched as well: rotating it before the hook would already have lost
    // generation 1.
    EXPECT_EQ(readFile(file("settings.txt.bak")), first);
    EXPECT_EQ(loadFresh(), (Values{{"generation", 2}}));

    // The next launch saves over what the stopped save left behind.
    FileSettingsBackend relaunched(root);
    ASSERT_TRUE(relaunched.save({{"generation", 4}}));
    EXPECT_EQ(loadFresh(), (Values{{"generation", 4}}));
    // The abandoned generation 3 must not slip into the rotation: after saving 4, the backup is 2,
    // the last one that was really in place.
    EXPECT_EQ(readFile(file("settings.txt.bak")), second);
}

// Runs each kind of damage through the same path: the bad file is renamed with its bytes intact,
// one line is logged, and the backup's values are returned.
TEST_F(FileSettingsBackendTest, DamagedFileIsKeptAsideAndTheBackupLoaded) {
    const std::string good =
        FileSettingsBackend::serialize({{"highscore4", 250}, {"unlocklevel", 7}});
    std::string badChecksum = good;
    // Turns 250 into 350 and leaves the checksum alone. The line is still well formed, so only the
    // checksum can give it away.
    badChecksum[badChecksum.find("250")] = '3';
    // The garbage needs an explicit length because it starts with a NUL. Dropping 5 bytes from
    // `good` removes the newline and four hex digits. The sealed entries carry a correct checksum,
    // so the refusal has to come from the line itself; 2147483648 is INT_MAX + 1 and -2147483649
    // is INT_MIN - 1.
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
        // Without an empty folder the file of an earlier round would still occupy damaged-1, and
        // this one would get the next number.
        fs::remove_all(root);
        fs::create_directory(root);
        writeFile(file("settings.txt"), input.bytes);
        writeFile(file("settings.txt.bak"), FileSettingsBackend::serialize(backup));
        logLines.clear();

        FileSettingsBackend backend(root);
        EXPECT_EQ(backend.load(), backup);
        EXPECT_EQ(readFile(file("settings.txt.damaged-1")), input.bytes);
        // The damaged file is moved, not copied, so there is no settings.txt until the next save.
        EXPECT_FALSE(fs::exists(file("settings.txt")));
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("settings.txt"), std::string::npos) << logLines[0];

        // Saving on from the backup keeps it as the one good older generation.
        ASSERT_TRUE(backend.save({{"unlocklevel", 6}}));
        EXPECT_EQ(FileSettingsBackend(root).load(), (Values{{"unlocklevel", 6}}));
        // There was no current file to rotate, so the backup still holds 5 after 6 was saved.
        EXPECT_EQ(readFile(file("settings.txt.bak")), FileSettingsBackend::serialize(backup));
    }
}

// Files kept aside are numbered up to the first free name, so evidence from an earlier launch
// survives: damaged-1 is taken and the new one becomes damaged-2. With no good generation left,
// the load gives an empty map.
TEST_F(FileSettingsBackendTest, BothGenerationsDamagedStartsEmptyAndOverwritesNothing) {
    writeFile(file("settings.txt.damaged-1"), "from an earlier launch");
    writeFile(file("settings.txt"), "unlocklevel=9\n");
    writeFile(file("settings.txt.bak"), "\x01\x02");

    EXPECT_TRUE(loadFresh().empty());
    // One line for each of the two damaged files.
    EXPECT_EQ(logLines.size(), 2u);
    EXPECT_EQ(readFile(file("settings.txt.damaged-1")), "from an earlier launch");
    EXPECT_EQ(readFile(file("settings.txt.damaged-2")), "unlocklevel=9\n");
    // The backup has its own numbering, so it gets damaged-1 although settings.txt is already at
    // 2.
    EXPECT_EQ(readFile(file("settings.txt.bak.damaged-1")), "\x01\x02");
    EXPECT_EQ(fileNames(),
              (std::vector<std::string>{"settings.txt.bak.damaged-1", "settings.txt.damaged-1",
                                        "settings.txt.damaged-2"}));
}

// A missing settings.txt is not damage, so the backup is loaded without a log line.
TEST_F(FileSettingsBackendTest, MissingFileFallsBackToTheBackup) {
    writeFile(file("settings.txt.bak"), FileSettingsBackend::serialize({{"unlocklevel", 8}}));
    EXPECT_EQ(loadFresh(), (Values{{"unlocklevel", 8}}));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(FileSettingsBackendTest, FailedSaveLogsOneLineAndKeepsThePreviousGeneration) {
    // A plain file where the data folder should go.
    writeFile(file("occupied"), "");
    FileSettingsBackend blockedFolder(root / "occupied" / "data");
    // Loading from a folder that cannot exist is silent, so the single line counted below belongs
    // to the save.
    EXPECT_TRUE(blockedFolder.load().empty());
    EXPECT_FALSE(blockedFolder.save({{"unlocklevel", 2}}));
    EXPECT_EQ(logLines.size(), 1u);

    // A folder where the backup should go, so the current file cannot be kept.
    FileSettingsBackend backend(root);
    ASSERT_TRUE(backend.save({{"unlocklevel", 3}}));
    const std::string previous = readFile(file("settings.txt"));
    // A link cannot be made over an existing name, and a file cannot be renamed over a folder, so
    // both ways of making the backup are blocked.
    fs::create_directories(root / "settings.txt.bak" / "inside");
    logLines.clear();
    EXPECT_FALSE(backend.save({{"unlocklevel", 4}}));
    EXPECT_EQ(logLines.size(), 1u);
    // The save has to give up before it replaces settings.txt; going on would leave generation 3
    // stored nowhere.
    EXPECT_EQ(readFile(file("settings.txt")), previous);
    EXPECT_EQ(loadFresh(), (Values{{"unlocklevel", 3}}));
}

// A file of exactly `size` bytes with a correct checksum, so only its size can refuse it.
std::string sealedOfSize(size_t size) {
    std::string body;
    // The bare checksum line takes 27 bytes, so the smallest possible result is 31 bytes with
    // "p=1" and its newline. A smaller `size` cannot be met.
    const std::string last = sealed("");
    // The 20 bytes of slack cover the last k line added and the 4 bytes of the p line, so the file
    // is not yet too long when padding starts.
    for (int i = 0; body.size() + last.size() + 20 < size; ++i) {
        body += "k" + std::to_string(i) + "=1\n";
    }
    std::string padding = "p=";
    std::string file = sealed(body + padding + "1\n");
    // Widen the last value with leading zeros (still the same int) up to the size.
    while (file.size() < size) {
        // Every zero adds exactly one byte, so the loop lands on `size` without stepping over it.
        // The checksum has to be computed again each time because the body changed.
        padding += '0';
        file = sealed(body + padding + "1\n");
    }
    return file;
}

// Pins the limit from both sides: a file of exactly MAX_FILE_BYTES loads, one byte more is treated
// as damaged even though it parses.
TEST_F(FileSettingsBackendTest, AFileLargerThanAnySettingsFileIsKeptAsideUnread) {
    const Values backup = {{"unlocklevel", 5}};
    const std::string exact = sealedOfSize(FileSettingsBackend::MAX_FILE_BYTES);
    const std::string over = sealedOfSize(FileSettingsBackend::MAX_FILE_BYTES + 1);
    ASSERT_EQ(exact.size(), FileSettingsBackend::MAX_FILE_BYTES);
    ASSERT_EQ(over.size(), FileSettingsBackend::MAX_FILE_BYTES + 1);
    ASSERT_TRUE(FileSettingsBackend::parse(over)) << "only its size makes it damaged";

    writeFile(file("settings.txt"), exact);
    EXPECT_EQ(loadFresh(), FileSettingsBackend::parse(exact).value());
    EXPECT_TRUE(logLines.empty());

    // 2^30 bytes. The file is extended as a hole, so it takes hardly any disk space, while a
    // backend that read it whole would have to go through all of it.
    const off_t gibibyte = off_t(1) << 30;
    const struct {
        const char* what;
        // Called twice per round: before the load, and again over a file the backend has just
        // written.
        std::function<void(const fs::path&)> make;
        off_t size;
    } cases[] = {
        {"a good file one byte too long", [&](const fs::path& p) { writeFile(p, over); },
         static_cast<off_t>(over.size())},
        {"a sparse file of 1 GiB",
         [&](const fs::path& p) {
             // truncate does not create a file, so an empty one is made first.
             writeFile(p, "");
             ASSERT_EQ(::truncate(p.c_str(), gibibyte), 0);
         },
         gibibyte},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        fs::remove_all(root);
        fs::create_directory(root);
        each.make(file("settings.txt"));
        writeFile(file("settings.txt.bak"), FileSettingsBackend::serialize(backup));
        logLines.clear();

        FileSettingsBackend backend(root);
        EXPECT_EQ(backend.load(), backup);
        // Only the size is compared; reading a gibibyte back would make the test slow.
        EXPECT_EQ(static_cast<off_t>(fs::file_size(file("settings.txt.damaged-1"))), each.size);
        EXPECT_FALSE(fs::exists(file("settings.txt")));
        EXPECT_EQ(logLines.size(), 1u);

        // Grown since loading: kept aside at the next save, the backup left alone.
        ASSERT_TRUE(backend.save({{"unlocklevel", 6}}));
        each.make(file("settings.txt"));
        ASSERT_TRUE(backend.save({{"unlocklevel", 7}}));
        EXPECT_EQ(static_cast<off_t>(fs::file_size(file("settings.txt.damaged-2"))), each.size);
        // Neither the oversized file nor generation 6, which it overwrote, may have reached the
        // backup, so it still holds 5.
        EXPECT_EQ(readFile(file("settings.txt.bak")), FileSettingsBackend::serialize(backup));
        EXPECT_EQ(loadFresh(), (Values{{"unlocklevel", 7}}));
    }
}

// Unreadable is different from damaged: the file may still hold good progress. So it is neither
// moved aside nor replaced, the backup's values are shown, and saving stays off.
TEST_F(FileSettingsBackendTest, AFileThatCannotBeReadStaysAndNothingIsSavedOverIt) {
    const Values current = {{"unlocklevel", 9}};
    const Values backup = {{"unlocklevel", 8}};
    const std::string main = root / "settings.txt";
    const struct {
        const char* what;
        std::string operation;
        int error;
    } cases[] = {
        {"no permission", "open", EACCES},
        {"an I/O error while reading", "read", EIO},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        writeFile(file("settings.txt"), FileSettingsBackend::serialize(current));
        writeFile(file("settings.txt.bak"), FileSettingsBackend::serialize(backup));
        RecordingFiles files;
        // Every matching call on settings.txt fails, not just the first, while the backup stays
        // readable because its path differs.
        files.fault = [&](const FileCall& call) {
            return call.operation == each.operation && call.path == main ? each.error : 0;
        };
        auto backend = std::make_unique<FileSettingsBackend>(root);
        // The faults have to be in place before the store receives the backend, or its load could
        // read the real file.
        backend->setFileOperations(files.operations());
        logLines.clear();

        SettingsStore& settings = SettingsStore::getInstance();
        settings.setBackend(std::move(backend));
        EXPECT_EQ(settings.values(), backup) << "the older generation is still shown";
        EXPECT_TRUE(settings.isSavingDisabled());
        ASSERT_FALSE(logLines.empty());
        // The first line has to give the full path of the unreadable file; further lines are
        // allowed.
        EXPECT_NE(logLines[0].find(main), std::string::npos) << logLines[0];

        settings.setIntegerForKey("unlocklevel", 10);
        EXPECT_FALSE(settings.flush());
        // Shows that nothing was renamed to a damaged name and that the refused flush left no
        // temporary file.
        EXPECT_EQ(fileNames(), (std::vector<std::string>{"settings.txt", "settings.txt.bak"}));
        EXPECT_EQ(readFile(file("settings.txt")), FileSettingsBackend::serialize(current));
        EXPECT_EQ(readFile(file("settings.txt.bak")), FileSettingsBackend::serialize(backup));
        // The store outlives this round's recorder, so it is reset while `files` still exists.
        settings.reset();
    }
    // A readable store saves as before.
    SettingsStore::getInstance().setBackend(std::make_unique<FileSettingsBackend>(root));
    // Disabled saving belongs to the failed load and does not stick to the store once it has a
    // backend that can read its file.
    EXPECT_FALSE(SettingsStore::getInstance().isSavingDisabled());
    EXPECT_TRUE(SettingsStore::getInstance().flush());
}

// The states a save starts from, and what is on disk before it.
struct SaveStart {
    const char* what;
    // Relative to the fixture's root; "." is the root itself.
    const char* folder;
    // Oldest first. The last entry is what has to survive when the next save fails.
    std::vector<Values> earlierSaves;
};

// The starts differ in what is on disk: nothing, only settings.txt, or settings.txt and its
// backup. A save can take different steps for each, so the tests count the steps per start.
const SaveStart kSaveStarts[] = {
    {"first save into a folder not made yet", "new/data", {}},
    {"save over one generation", ".", {{{"unlocklevel", 2}}}},
    {"save over two generations", ".", {{{"unlocklevel", 2}}, {{"unlocklevel", 3}}}},
};

// Repeats the same save of `next` from the same disk state, so that a step number means the same
// file call in every run.
class SaveFaultTest : public FileSettingsBackendTest {
protected:
    // Rebuilds the folder with real file calls and clears the log, so nothing left by the previous
    // fault affects the next run.
    fs::path prepare(const SaveStart& start) {
        fs::remove_all(root);
        fs::create_directory(root);
        fs::path folder = root / start.folder;
        for (const Values& values : start.earlierSaves) {
            EXPECT_TRUE(FileSettingsBackend(folder).save(values));
        }
        logLines.clear();
        return folder;
    }
    // The values a load has to give when the new save did not take effect: those of the last
    // earlier save, or none.
    static Values previousOf(const SaveStart& start) {
        return start.earlierSaves.empty() ? Values{} : start.earlierSaves.back();
    }
    // The file calls of a save that meets no fault.
    size_t stepsOfASave(const SaveStart& start) {
        // The count holds only for this start and for `next`. The fault tests use it as the bound
        // of their step index, from 0 to count - 1.
        fs::path folder = prepare(start);
        RecordingFiles files;
        FileSettingsBackend backend(folder);
        backend.setFileOperations(files.operations());
        EXPECT_TRUE(backend.save(next));
        return files.calls.size();
    }
    // Temporary files are accepted, since a save that was stopped may leave them. A folder that
    // was not created yet is fine as well. A damaged name is reported as unexpected.
    static bool onlySettingsFiles(const fs::path& folder) {
        if (!fs::exists(folder)) {
            return true;
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename();
            if (name != "settings.txt" && name != "settings.txt.bak" &&
                name != "settings.txt.tmp" && name != "settings.txt.bak.tmp" && name != "new") {
                ADD_FAILURE() << "unexpected " << name;
                return false;
            }
        }
        return true;
    }

    // Differs from every earlier save, so the backend cannot skip the write as unchanged and a
    // load can tell old from new.
    const Values next = {{"unlocklevel", 4}, {"highscore0", 120}};
};

// Fails exactly one call per run, for every start, error and step. Calls after the failing one go
// through, so the backend can clean up on a working disk.
TEST_F(SaveFaultTest, AFaultAtAnyStepFailsTheSaveKeepsThePreviousGenerationAndTheRetryWorks) {
    for (const SaveStart& start : kSaveStarts) {
        const size_t steps = stepsOfASave(start);
        // Guards against an empty test: if the recorder were not in use, the count would be 0 and
        // the loop below would check nothing.
        ASSERT_GT(steps, 5u) << start.what;
        const Values previous = previousOf(start);
        for (int error : {ENOSPC, EIO, EACCES}) {
            for (size_t failing = 0; failing < steps; ++failing) {
                SCOPED_TRACE(std::string(start.what) + ", " + std::strerror(error) + " at step " +
                             std::to_string(failing));
                fs::path folder = prepare(start);
                RecordingFiles files;
                files.fault = [&](const FileCall&) {
                    // The current call is already in `calls`, so its zero-based index is size() -
                    // 1; with `failing` 0 the very first call fails.
                    return files.calls.size() - 1 == failing ? error : 0;
                };
                FileSettingsBackend backend(folder);
                backend.setFileOperations(files.operations());

                EXPECT_FALSE(backend.save(next))
                    << files.calls[failing].operation << " " << files.calls[failing].path;
                EXPECT_FALSE(logLines.empty());
                // Only the very last step (syncing the replaced name) can fail after the new
                // generation took its place; the one before it is then the backup.
                Values loaded = FileSettingsBackend(folder).load();
                EXPECT_TRUE(loaded == previous || loaded == next);
                // If the new values load in spite of the failure, the replacement had already
                // happened, and the previous generation has to be in the backup.
                if (loaded == next && !start.earlierSaves.empty()) {
                    EXPECT_EQ(FileSettingsBackend::parse(readFile(folder / "settings.txt.bak")),
                              previous);
                }
                EXPECT_TRUE(onlySettingsFiles(folder));

                // The retry uses the same backend, so whatever it remembers of the failed save
                // must not make it skip the write.
                files.fault = [](const FileCall&) { return 0; };
                EXPECT_TRUE(backend.save(next));
                EXPECT_EQ(FileSettingsBackend(folder).load(), next);
                // A temporary file left by the failed attempt has to be used up or removed by the
                // retry.
                EXPECT_FALSE(fs::exists(folder / "settings.txt.tmp"));
                EXPECT_FALSE(fs::exists(folder / "settings.txt.bak.tmp"));
            }
        }
    }
}

TEST_F(SaveFaultTest, StoppingAtAnyStepLeavesAFileThatLoadsWithoutDamageOrLostProgress) {
    for (const SaveStart& start : kSaveStarts) {
        const size_t steps = stepsOfASave(start);
        const Values previous = previousOf(start);
        // `stop` calls go through and all later ones fail: 0 lets nothing happen, while stop ==
        // steps lets the whole save run, the one case where it may report success.
        for (size_t stop = 0; stop <= steps; ++stop) {
            SCOPED_TRACE(std::string(start.what) + ", stopped at step " + std::to_string(stop));
            fs::path folder = prepare(start);
            RecordingFiles files;
            // From the stop on nothing reaches the disk, as when the power goes.
            files.fault = [&](const FileCall&) { return files.calls.size() > stop ? EIO : 0; };
            FileSettingsBackend backend(folder);
            backend.setFileOperations(files.operations());
            EXPECT_EQ(backend.save(next), stop == steps);

            logLines.clear();
            // The stopped save could not clean up either, since its later calls failed too. The
            // new backend uses real file calls and meets whatever was left.
            FileSettingsBackend relaunched(folder);
            Values loaded = relaunched.load();
            // Leftover temporary files must not count as damage. The message is only evaluated on
            // failure, so front() is not called on an empty vector.
            EXPECT_TRUE(logLines.empty()) << "nothing is damaged: " << logLines.front();
            EXPECT_TRUE(loaded == previous || loaded == next);
            EXPECT_TRUE(onlySettingsFiles(folder));

            // A third set of values, equal to neither candidate, so loading it back proves that
            // this save went through the leftovers.
            const Values after = {{"unlocklevel", 5}};
            EXPECT_TRUE(relaunched.save(after));
            EXPECT_EQ(FileSettingsBackend(folder).load(), after);
        }
    }
}

// Makes spellings of one folder compare equal without looking at the disk. For example "/tmp/x/."
// normalises to "/tmp/x/", which has no filename, so its parent path "/tmp/x" is returned.
std::string normalPath(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    return (normal.has_filename() ? normal : normal.parent_path()).string();
}

TEST_F(SaveFaultTest, WhereLinksAreNotSupportedTheCurrentFileMovesToTheBackup) {
    for (int error : {EPERM, EOPNOTSUPP, EMLINK}) {
        SCOPED_TRACE(std::strerror(error));
        // The start with two generations, so the move also has to replace an existing backup: it
        // held 2 and must hold 3 afterwards.
        const SaveStart& start = kSaveStarts[2];
        fs::path folder = prepare(start);
        RecordingFiles files;
        files.fault = [&](const FileCall& call) { return call.operation == "link" ? error : 0; };
        FileSettingsBackend backend(folder);
        backend.setFileOperations(files.operations());
        EXPECT_TRUE(backend.save(next));
        EXPECT_EQ(FileSettingsBackend(folder).load(), next);
        EXPECT_EQ(FileSettingsBackend::parse(readFile(folder / "settings.txt.bak")),
                  previousOf(start));
        // A file system without links is an ordinary case, so falling back is not logged.
        EXPECT_TRUE(logLines.empty());
    }
}

// Every name a save creates or moves is synced in its folder before a later step relies on it,
// and before the save reports success.
TEST_F(SaveFaultTest, EveryNewOrMovedNameIsSyncedBeforeTheNextStep) {
    for (const SaveStart& start : kSaveStarts) {
        SCOPED_TRACE(start.what);
        fs::path folder = prepare(start);
        // A damaged current file is kept aside by the save, a synced move too.
        if (!start.earlierSaves.empty()) {
            writeFile(folder / "settings.txt", "cut");
        }
        RecordingFiles files;
        FileSettingsBackend backend(folder);
        backend.setFileOperations(files.operations());
        ASSERT_TRUE(backend.save(next));

        // Folders in which a name has changed without an fsync of that folder since. Until then a
        // power loss could undo the change even though the file's own data was synced.
        std::vector<std::string> unsynced;
        for (const FileCall& call : files.calls) {
            const std::string path = normalPath(call.path);
            if (call.operation == "fsync") {
                // Removes every entry for the folder, since one fsync covers all its changes so
                // far. Syncing a settings file matches nothing here.
                std::erase(unsynced, path);
                continue;
            }
            bool namesChange =
                call.operation == "mkdir" || call.operation == "link" || call.operation == "rename";
            // Opening the pending folder is the first half of syncing it, so that open must be
            // allowed while the folder is still listed.
            bool opensPendingFolder =
                call.operation == "open" && std::count(unsynced.begin(), unsynced.end(), path) != 0;
            // Another name change, or opening anything else, counts as a next step. Unlink, read,
            // write and close pass without this check.
            if (namesChange || (call.operation == "open" && !opensPendingFolder)) {
                EXPECT_TRUE(unsynced.empty()) << call.operation << " " << call.path << " while "
                                              << unsynced.front() << " is not synced";
            }
            if (namesChange) {
                // The parent of the new name is what needs the sync: after mkdir of "new" the root
                // is pending, so the root must be synced before "data" is made inside it.
                unsynced.push_back(normalPath(fs::path(path).parent_path()));
            }
        }
        EXPECT_TRUE(unsynced.empty()) << unsynced.front();
    }
    // Keeping a damaged file aside while loading is synced as well.
    fs::remove_all(root);
    fs::create_directory(root);
    writeFile(file("settings.txt"), "cut");
    RecordingFiles files;
    FileSettingsBackend backend(root);
    backend.setFileOperations(files.operations());
    EXPECT_TRUE(backend.load().empty());
    auto isRename = [](const FileCall& call) { return call.operation == "rename"; };
    auto syncsRoot = [&](const FileCall& call) {
        return call.operation == "fsync" && normalPath(call.path) == normalPath(root);
    };
    auto rename = std::find_if(files.calls.begin(), files.calls.end(), isRename);
    ASSERT_NE(rename, files.calls.end());
    // The search starts at the rename, so a sync of the folder made earlier does not count.
    EXPECT_NE(std::find_if(rename, files.calls.end(), syncsRoot), files.calls.end());
}

} // namespace
