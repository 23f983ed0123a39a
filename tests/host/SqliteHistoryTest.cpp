// The SQLite practice history: what it keeps, how much, and what it does with a damaged file.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "SmallDisk.h"
#include "engine/base/Log.h"
#include "game/LevelCatalogue.h"
#include "host/HistoryExport.h"
#include "host/SqliteHistory.h"
#include "tests/powercut/RecordingVfs.h"

namespace {

// Gives answer n its own values, so mixed-up rows or columns show. Times rise by 1 ms per n and
// levels run from 1 to 90; even n are right, odd n are wrong with -3 and given in practice. Answer
// 1, for example, is level 2, exercise 2, 3.5 s, by buttons. The negative offset with a half hour
// checks that the sign is kept.
PracticeAnswer answerNumber(int n) {
    PracticeAnswer a;
    a.answeredAtMillis = 1766500000000 + n;
    a.utcOffsetMinutes = -150;
    a.level = 1 + n % 90;
    a.exercise = 1 + n % 10;
    a.operation = LevelCatalogue::Division;
    a.first = 56;
    a.second = 7;
    a.correctResult = 8;
    a.givenAnswer = n % 2 == 0 ? 8 : -3;
    a.right = n % 2 == 0;
    a.seconds = 2.5 + n;
    a.keypad = n % 3 == 0;
    a.practice = n % 2 == 1;
    return a;
}

// A history as the first schema made it, before practice rounds.
const char* const VERSION_1_HISTORY = R"sql(
CREATE TABLE answers (id INTEGER PRIMARY KEY, answered_at INTEGER NOT NULL,
    utc_offset_minutes INTEGER NOT NULL, level INTEGER NOT NULL, exercise INTEGER NOT NULL,
    operation TEXT NOT NULL, first_operand INTEGER NOT NULL, second_operand INTEGER NOT NULL,
    correct_result INTEGER NOT NULL, given_answer INTEGER NOT NULL, is_right INTEGER NOT NULL,
    seconds REAL NOT NULL, input TEXT NOT NULL);
CREATE TABLE level_exits (id INTEGER PRIMARY KEY, left_at INTEGER NOT NULL,
    utc_offset_minutes INTEGER NOT NULL, level INTEGER NOT NULL, answered INTEGER NOT NULL);
INSERT INTO answers VALUES (1, 1766500000000, 60, 21, 1, 'multiplication', 3, 1, 3, 3, 1, 1.5,
    'buttons');
INSERT INTO answers VALUES (2, 1766500005000, 60, 21, 2, 'multiplication', 4, 1, 4, 5, 0, 2.5,
    'buttons');
INSERT INTO level_exits VALUES (1, 1766500009000, 60, 21, 2);
PRAGMA user_version = 1;
)sql";

// Reads the first column of the first row through a connection of its own, so it sees what is in
// the file and not what a SqliteHistory believes. A failure, no row or a NULL gives an empty
// string. The text is copied before the statement is finalised, because SQLite owns it until then,
// and the statement goes before the connection, which would otherwise stay open.
std::string queryText(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) != nullptr) {
            text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return text;
}

// A file that is missing or cannot be opened gives an empty string and no error, so comparing two
// readings also works where there was no file before or after.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs the check as a user who owns nothing here (nobody, when the test runs as root); true
// when it held.
bool asAnotherUser(const std::function<bool()>& check) {
    if (::geteuid() != 0) {
        return check();
    }
    // Root rights given up with setuid cannot be taken back, so the check runs in a child process.
    // Whatever it changes in memory, such as the warnings collected, stays in the child; the check
    // has to judge them itself and return the result.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it. If either call fails the check does not run and counts as not held.
        const bool held = ::setgid(65534) == 0 && ::setuid(65534) == 0 && check();
        // _Exit skips destructors and exit handlers. A normal exit in the child could flush output
        // the parent has buffered too, or clean up what the parent still uses.
        std::_Exit(held ? 0 : 1);
    }
    int status = 0;
    // A fork that failed, a child killed by a signal and an exit status other than 0 all count as
    // a check that did not hold.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A full disk for the history: a small tmpfs filled up when the test runs as root, else SQLite's
// writes failing as they do on one (through a VFS in front of SQLite's own, registered before
// any history opens and kept until all are closed).
class FullDisk {
public:
    explicit FullDisk(const std::string& scratch) : disk(1024 * 1024), log(scratch) {
        if (!disk.available()) {
            vfs = std::make_unique<RecordingVfs>(log);
            // The fault function looks at full on each call, so fill and empty switch the failures
            // on and off while a history is open. It holds a pointer to this object, which
            // therefore has to outlive the calls SQLite makes through it.
            vfs->setFault([this](const std::string& call) {
                return !full             ? SQLITE_OK
                       : call == "write" ? SQLITE_FULL
                       : call == "shm"   ? SQLITE_IOERR_SHMSIZE
                                         : SQLITE_OK;
            });
        }
    }
    std::string folder() const { return (disk.available() ? disk.path() : log.folder()) + "/data"; }
    void fill(std::uint64_t leaving) {
        full = true;
        disk.leaveFree(leaving);
    }
    void empty() {
        full = false;
        disk.freeAll();
    }

private:
    SmallDisk disk;
    OperationLog log;
    // Built from log, so it is declared after it: members are destroyed in reverse order, and the
    // VFS goes before the log it was given.
    std::unique_ptr<RecordingVfs> vfs;
    bool full = false;
};

// The stream is a temporary that closes at the end of the statement, so the bytes have left its
// buffer when the function returns.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class SqliteHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/reken-sqlite-XXXXXX";
        // mkdtemp makes a folder only its owner may enter. The mode is widened afterwards because
        // some tests read the folder as another user.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        ::chmod(dir.c_str(), 0755);
        // The tests count warnings to check that a lasting fault is reported once and not for each
        // answer. The sink points at this fixture, so TearDown has to put the previous one back
        // before the object goes.
        previousSink = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level <= engine::LogLevel::Warning) {
                warnings.push_back(line);
            }
        });
    }
    void TearDown() override {
        engine::setLogSink(previousSink);
        ::chmod(dir.c_str(), 0755);
        // A test may have made the folder read-only and then stopped early, so its mode is
        // restored first; without write permission its entries could not be removed.
        std::filesystem::remove_all(dir);
    }

    // A history of this many answers in the folder, closed as the game leaves it.
    static void makeHistory(const std::string& folder, int answers) {
        // The history closes when this function returns, so a test can open, copy or damage the
        // file straight after. A failed ASSERT leaves only this function and not the calling test,
        // which goes on with fewer answers.
        SqliteHistory history;
        std::string error;
        ASSERT_TRUE(history.open(folder, error)) << error;
        for (int n = 0; n < answers; ++n) {
            ASSERT_TRUE(history.recordAnswer(answerNumber(n)));
        }
    }
    // Opens the history separately for reading, so it counts what reached the file, also while a
    // writer still has it open. EXPECT is used because ASSERT cannot be used in a function that
    // returns a value.
    static std::size_t answersIn(const std::string& folder) {
        SqliteHistory reader;
        std::string error;
        EXPECT_TRUE(reader.openForReading(folder, error)) << error;
        return reader.answers().size();
    }
    int warningsWith(const std::string& part) const {
        int count = 0;
        for (const std::string& line : warnings) {
            count += line.find(part) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    std::string file() const { return SqliteHistory::pathIn(dir); }
    int foldersEntriesNamed(const std::string& part) const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            count += entry.path().filename().string().find(part) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    std::string dir;
    std::vector<std::string> warnings;
    engine::LogSink previousSink;
};

TEST_F(SqliteHistoryTest, EveryFieldComesBackAsRecordedAcrossAReopen) {
    {
        // The inner block closes the writer before the reader opens, so the rows compared below
        // must have come from the file. Three answers cover both values of right, keypad and
        // practice: 0 is right, by keypad and not practice, while 1 is the opposite in all three.
        SqliteHistory history;
        std::string error;
        ASSERT_TRUE(history.open(dir, error)) << error;
        for (int n = 0; n < 3; ++n) {
            ASSERT_TRUE(history.recordAnswer(answerNumber(n)));
        }
        ASSERT_TRUE(history.recordExit({1766500009000, 60, 14, 4}));
    }
    SqliteHistory reader;
    std::string error;
    ASSERT_TRUE(reader.openForReading(dir, error)) << error;
    const auto rows = reader.answers();
    ASSERT_EQ(rows.size(), 3u);
    for (int n = 0; n < 3; ++n) {
        const PracticeAnswer expected = answerNumber(n);
        const PracticeAnswer& a = rows[static_cast<std::size_t>(n)];
        EXPECT_EQ(a.answeredAtMillis, expected.answeredAtMillis);
        EXPECT_EQ(a.utcOffsetMinutes, expected.utcOffsetMinutes);
        EXPECT_EQ(a.level, expected.level);
        EXPECT_EQ(a.exercise, expected.exercise);
        EXPECT_EQ(a.operation, expected.operation);
        EXPECT_EQ(a.first, 56);
        EXPECT_EQ(a.second, 7);
        EXPECT_EQ(a.correctResult, 8);
        EXPECT_EQ(a.givenAnswer, expected.givenAnswer);
        EXPECT_EQ(a.right, expected.right);
        EXPECT_DOUBLE_EQ(a.seconds, expected.seconds);
        EXPECT_EQ(a.keypad, expected.keypad);
        EXPECT_EQ(a.practice, expected.practice);
    }
    const auto exits = reader.exits();
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].leftAtMillis, 1766500009000);
    EXPECT_EQ(exits[0].utcOffsetMinutes, 60);
    EXPECT_EQ(exits[0].level, 14);
    EXPECT_EQ(exits[0].answered, 4);
}

TEST_F(SqliteHistoryTest, TheDatabaseIsInWriteAheadModeWithItsSchemaVersion) {
    SqliteHistory history;
    std::string error;
    ASSERT_TRUE(history.open(dir, error)) << error;
    sqlite3* db = nullptr;
    // A second connection asks while the history is still open. Write-ahead mode is recorded in
    // the database file itself, so a reader that never set it reports wal as well.
    ASSERT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const auto& [pragma, expected] :
         {std::pair<const char*, const char*>{"PRAGMA journal_mode", "wal"},
          {"PRAGMA user_version", "2"}}) {
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, pragma, -1, &s, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), expected) << pragma;
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
}

TEST_F(SqliteHistoryTest, AVersion1HistoryIsReadAsItIsAndBroughtToVersion2InPlace) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, VERSION_1_HISTORY, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Run both on the version 1 file as it stands and after it was brought to version 2, so both
    // paths must give the same rows. The old table has no practice column, and its answers must
    // read as not practice.
    auto expectTheOldRows = [](const SqliteHistory& history) {
        const auto rows = history.answers();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].first, 4);
        EXPECT_FALSE(rows[1].right);
        EXPECT_FALSE(rows[0].practice || rows[1].practice);
        EXPECT_EQ(history.exits().size(), 1u);
    };
    std::string error;
    {
        SqliteHistory reader;
        ASSERT_TRUE(reader.openForReading(dir, error)) << error;
        expectTheOldRows(reader);
    }
    // Asked through a separate connection after the reader has closed: reading must cope with the
    // old schema itself, because raising the version is left to open.
    EXPECT_EQ(queryText(file(), "PRAGMA user_version"), "1") << "reading changes nothing";

    SqliteHistory history;
    ASSERT_TRUE(history.open(dir, error)) << error;
    EXPECT_TRUE(history.keptAsidePath().empty());
    EXPECT_EQ(foldersEntriesNamed("damaged"), 0);
    expectTheOldRows(history);
    // Answer 1 is a practice answer, as its number is odd. The count below is 1 and not 3, so the
    // two old rows were not marked as practice when the column was added.
    ASSERT_TRUE(history.recordAnswer(answerNumber(1)));
    EXPECT_TRUE(history.answers().back().practice);
    EXPECT_EQ(queryText(file(), "PRAGMA user_version"), "2");
    EXPECT_EQ(queryText(file(), "SELECT count(*) FROM answers WHERE practice = 1"), "1");
}

TEST_F(SqliteHistoryTest, OnlyTheLatestAnswersAreKept) {
    // With a limit of 5 the oldest row goes as each further one comes in. After answer 3 there are
    // four rows, 0 to 3; after answer 11 there are five, 7 to 11. Checking after each answer shows
    // that the limit holds throughout and not just at the end.
    SqliteHistory history(5);
    std::string error;
    ASSERT_TRUE(history.open(dir, error)) << error;
    for (int n = 0; n < 12; ++n) {
        ASSERT_TRUE(history.recordAnswer(answerNumber(n)));
        const auto rows = history.answers();
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(std::min(n + 1, 5)));
        EXPECT_EQ(rows.back().answeredAtMillis, answerNumber(n).answeredAtMillis);
        EXPECT_EQ(rows.front().answeredAtMillis, answerNumber(std::max(0, n - 4)).answeredAtMillis);
    }
}

TEST_F(SqliteHistoryTest, ADamagedOrUnknownHistoryIsKeptAsideAndANewOneStarts) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"not a database", std::string(5000, 'x')},
        {"a truncated database", ""}, // filled below from a real one
        {"a newer schema", ""},
        {"a table without one of its columns", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts in an empty folder, so the one .damaged- entry counted at the end can
        // only come from this case.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/settings.txt") << "unlocklevel=3\n";
        if (std::string(c.what) == "not a database") {
            std::ofstream(file(), std::ios::binary) << c.bytes;
        } else {
            {
                SqliteHistory first;
                std::string error;
                ASSERT_TRUE(first.open(dir, error)) << error;
                for (int n = 0; n < 200; ++n) {
                    ASSERT_TRUE(first.recordAnswer(answerNumber(n)));
                }
            }
            // The file is intact for SQLite and its version is the current one, so this case is
            // found only by looking at the columns and not by the version or a damage report.
            if (std::string(c.what) == "a table without one of its columns") {
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE answers DROP COLUMN input", nullptr,
                                       nullptr, nullptr),
                          SQLITE_OK);
                sqlite3_close(db);
            } else if (std::string(c.what) == "a newer schema") {
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr),
                          SQLITE_OK);
                sqlite3_close(db);
            } else {
                const std::string whole = readFile(file());
                ASSERT_GT(whole.size(), 8192u);
                std::string damaged = whole.substr(0, whole.size() / 2);
                // The first 100 bytes are SQLite's file header and stay as they were, so the file
                // still starts like a database and the damage lies behind it. The size check above
                // makes half the file longer than 4096 bytes, enough for the 3000 bytes replaced
                // from position 100.
                damaged.replace(100, 3000, std::string(3000, '\x5a'));
                std::ofstream(file(), std::ios::binary | std::ios::trunc) << damaged;
            }
        }
        // Taken after the damage and before open, so the comparison shows that the file was moved
        // aside byte for byte, without an attempt to mend it.
        const std::string before = readFile(file());

        SqliteHistory history;
        std::string error;
        ASSERT_TRUE(history.open(dir, error)) << error;
        ASSERT_FALSE(history.keptAsidePath().empty());
        EXPECT_EQ(readFile(history.keptAsidePath()), before) << "the old file is kept as it was";
        EXPECT_TRUE(history.answers().empty());
        EXPECT_TRUE(history.recordAnswer(answerNumber(1)));
        EXPECT_EQ(history.answers().size(), 1u);
        EXPECT_EQ(readFile(dir + "/settings.txt"), "unlocklevel=3\n") << "progress untouched";
        EXPECT_EQ(foldersEntriesNamed(".damaged-"), 1);
    }
}

TEST_F(SqliteHistoryTest, ReadingAMissingHistoryFindsNothingAndMakesNothing) {
    SqliteHistory history;
    std::string error;
    // No history yet is a normal state for a reader: opening succeeds with no answers. Recording
    // is refused, and the file is not made, so asking for a report before the first game leaves
    // the folder as it was.
    ASSERT_TRUE(history.openForReading(dir, error)) << error;
    EXPECT_TRUE(history.answers().empty());
    EXPECT_FALSE(history.recordAnswer(answerNumber(0)));
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SqliteHistoryTest, AFolderThatCannotHoldAHistoryIsAnError) {
    SqliteHistory history;
    std::string error;
    EXPECT_FALSE(history.open(dir + "/missing/folder", error));
    EXPECT_NE(error.find("missing/folder"), std::string::npos) << error;
    EXPECT_EQ(SqliteHistory::openForGame(dir + "/missing/folder"), nullptr);
}

// Only SQLite's word that the file is damaged moves it: a history that merely cannot be used
// now stays as it is, for the next start.
TEST_F(SqliteHistoryTest, AHistoryThatCannotBeUsedNowIsLeftWhereItIs) {
    FullDisk disk(dir);
    struct Case {
        const char* what;
        std::string folder;
        std::function<void()> spoil;
        std::function<void()> mend;
        const char* said;
    };
    // Each part stays below the usual limit of 255 characters for one name, so the folders can be
    // made, while the whole path passes 500.
    const std::string deep = dir + "/" + std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                             std::string(100, 'c');
    const Case cases[] = {
        {"a full disk", disk.folder(), [&] { disk.fill(16 * 1024); }, [&] { disk.empty(); },
         "disk"},
        {"a -wal that is a folder", dir + "/wal",
         [&] { std::filesystem::create_directory(dir + "/wal/history.sqlite-wal"); },
         [&] { std::filesystem::remove(dir + "/wal/history.sqlite-wal"); }, "open"},
        {"a path too long for SQLite", deep, [] {}, nullptr, "longer than SQLite takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(c.folder);
        // An empty mend marks the case in which no history can be made at all. Its before is then
        // an empty string, and the comparison below shows that open has made no file either.
        if (c.mend) {
            makeHistory(c.folder, 30);
        }
        const std::string before = readFile(SqliteHistory::pathIn(c.folder));
        c.spoil();
        SqliteHistory history;
        std::string error;
        EXPECT_FALSE(history.open(c.folder, error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_TRUE(history.keptAsidePath().empty());
        for (const auto& entry : std::filesystem::directory_iterator(c.folder)) {
            EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos);
        }
        EXPECT_EQ(readFile(SqliteHistory::pathIn(c.folder)), before) << "left as it was";
        if (c.mend) {
            c.mend();
            // The same object is opened again after its failed open, so a failure must leave it in
            // a state from which open can start over. The 30 answers show that the failed attempt
            // cost nothing.
            ASSERT_TRUE(history.open(c.folder, error)) << error;
            EXPECT_EQ(history.answers().size(), 30u) << "the next start finds every answer";
        }
    }
}

// Below the reserve nothing is written, said once; with room again writing goes on, and a
// start with too little room opens the history once there is room.
TEST_F(SqliteHistoryTest, BelowTheFreeSpaceReserveNothingIsWrittenUntilThereIsRoom) {
    // The lambda below reads this variable by reference, so the test changes the free space simply
    // by assigning to it. One byte under the reserve refuses a write and exactly the reserve
    // allows it.
    std::uint64_t free = SqliteHistory::FREE_SPACE_RESERVE - 1;
    auto history = SqliteHistory::openForGame(dir, [&](const std::string&) { return free; });
    // Too little room is no reason for openForGame to return null: the caller gets a history that
    // is opened by a later record, once the check finds room.
    ASSERT_NE(history, nullptr);
    EXPECT_FALSE(std::filesystem::exists(file())) << "not even opened without room";
    for (int n = 0; n < 3; ++n) {
        EXPECT_FALSE(history->recordAnswer(answerNumber(n)));
    }
    EXPECT_EQ(warnings.size(), 1u);
    free = SqliteHistory::FREE_SPACE_RESERVE;
    EXPECT_TRUE(history->recordAnswer(answerNumber(3)));
    EXPECT_TRUE(history->recordExit({1766500009000, 60, 14, 4}));
    free = 0;
    EXPECT_FALSE(history->recordAnswer(answerNumber(4)));
    EXPECT_FALSE(history->recordExit({1766500009000, 60, 14, 4}));
    free = SqliteHistory::FREE_SPACE_RESERVE * 4;
    EXPECT_TRUE(history->recordAnswer(answerNumber(5)));
    EXPECT_EQ(warnings.size(), 2u) << "one warning per time the room ran out";
    // Answers 3 and 5 are kept. Those refused meanwhile are lost and not held back for later, so
    // 0, 1, 2 and 4 do not appear when writing resumes.
    EXPECT_EQ(history->answers().size(), 2u);
}

// A disk that fills between the check and the write (the check here says there is room) loses
// the record, not the history, and writing goes on once there is room.
TEST_F(SqliteHistoryTest, ADiskFullMidRunPausesTheHistoryAndNeverMovesIt) {
    FullDisk disk(dir);
    const std::string folder = disk.folder();
    std::filesystem::create_directories(folder);
    auto history = SqliteHistory::openForGame(
        folder, [](const std::string&) { return SqliteHistory::FREE_SPACE_RESERVE; });
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(history->recordAnswer(answerNumber(0)));
    disk.fill(0);
    int lost = 0;
    for (int n = 1; n < 200; ++n) {
        // Some answers may still fit into space already taken, so the test counts the refusals
        // instead of expecting each one to fail.
        lost += history->recordAnswer(answerNumber(n)) ? 0 : 1;
    }
    EXPECT_GT(lost, 0);
    EXPECT_EQ(warnings.size(), 1u);
    disk.empty();
    EXPECT_TRUE(history->recordAnswer(answerNumber(200)));
    EXPECT_TRUE(history->keptAsidePath().empty());
    // Answers 0 to 200 make 201 attempts. Exactly those that returned true must be in the file, so
    // a record may neither vanish after a success nor appear after a refusal.
    EXPECT_EQ(history->answers().size(), 201u - static_cast<std::size_t>(lost));
}

TEST_F(SqliteHistoryTest, AHistoryDeletedMidRunStopsRecordingWithOneWarning) {
    auto history = SqliteHistory::openForGame(dir);
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(history->recordAnswer(answerNumber(0)));
    // On Linux an open file can still be written after its name is gone, so the writes alone need
    // not fail. The history has to notice by other means that its answers would end up in a file
    // nobody can find.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    for (int n = 1; n < 4; ++n) {
        EXPECT_FALSE(history->recordAnswer(answerNumber(n)));
    }
    EXPECT_FALSE(history->recordExit({1766500009000, 60, 14, 4}));
    EXPECT_EQ(warningsWith("moved or deleted"), 1);
    EXPECT_EQ(warnings.size(), 1u);
}

// A history this user may not write (left by a start as root) is not recorded into, with one
// warning at the start and none per answer.
TEST_F(SqliteHistoryTest, AHistoryThisUserMayNotWriteIsSaidOnceAndLeftAlone) {
    makeHistory(dir, 3);
    ::chmod(file().c_str(), 0644);
    // Without root the file itself is made read-only. As root the folder is given to user 65534
    // and the file stays root's with mode 0644, so that user may make files in the folder but may
    // not write the history.
    if (::geteuid() != 0) {
        ::chmod(file().c_str(), 0444);
    } else {
        ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    }
    const std::string before = readFile(file());
    // As root this runs in a child process, whose warnings never reach the parent's list, so they
    // are counted inside the check.
    EXPECT_TRUE(asAnotherUser([&] {
        const bool refused = SqliteHistory::openForGame(dir) == nullptr;
        return refused && warningsWith("read-only") == 1 && warnings.size() == 1;
    }));
    EXPECT_EQ(readFile(file()), before);
}

// The report's reading needs no write permission and leaves nothing behind, whether the game
// has closed the history or still has it open.
TEST_F(SqliteHistoryTest, ReadingNeedsNoWritePermissionAndLeavesNothingBehind) {
    for (const bool gameRunning : {false, true}) {
        SCOPED_TRACE(gameRunning ? "while the game writes" : "after the game closed it");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
        makeHistory(dir, 5);
        // Declared outside the if, so that with gameRunning it stays open until the end of the
        // round, while the reader works and the files are counted.
        SqliteHistory game;
        std::string error;
        if (gameRunning) {
            ASSERT_TRUE(game.open(dir, error)) << error;
            ASSERT_TRUE(game.recordAnswer(answerNumber(5)));
        }
        const auto before = std::filesystem::directory_iterator(dir);
        int entries = 0;
        for (const auto& entry : before) {
            entries += entry.is_regular_file() ? 1 : 0;
        }
        ::chmod(dir.c_str(), 0555);
        // The folder is now read-only even for its owner, so a reader that needed to make a -wal
        // or -shm file would fail. With the game running the sixth answer must be seen as well,
        // although the game has not closed the history.
        EXPECT_TRUE(asAnotherUser([&] {
            std::vector<PracticeAnswer> answers;
            std::vector<LevelExit> exits;
            std::string why;
            const bool read = HistoryExport::readHistory(dir, answers, exits, why);
            if (!read) {
                std::fprintf(stderr, "%s\n", why.c_str());
            }
            return read && answers.size() == (gameRunning ? 6u : 5u);
        }));
        ::chmod(dir.c_str(), 0755);
        int after = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            after += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_EQ(after, entries) << "no -shm or -wal made by the reader";
    }
}

TEST_F(SqliteHistoryTest, AnEmptyFileReadsAsAnEmptyHistoryAndStartsOne) {
    // SQLite takes a file of zero bytes for a database without tables, not for a damaged one, so
    // it is filled in place and nothing is kept aside.
    writeBytes(file(), "");
    EXPECT_EQ(answersIn(dir), 0u);
    SqliteHistory history;
    std::string error;
    ASSERT_TRUE(history.open(dir, error)) << error;
    EXPECT_TRUE(history.keptAsidePath().empty());
    EXPECT_TRUE(history.recordAnswer(answerNumber(0)));
    EXPECT_EQ(answersIn(dir), 1u);
}

TEST_F(SqliteHistoryTest, ReadingAHistoryTooLongAPathForSqliteIsAnError) {
    const std::string deep = dir + "/" + std::string(250, 'a') + "/" + std::string(250, 'b');
    std::filesystem::create_directories(deep);
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
    std::string error;
    // A history that is missing reads as empty without an error. A path SQLite cannot take must
    // not be mistaken for that, or the report would show no answers where there may be some.
    EXPECT_FALSE(HistoryExport::readHistory(deep, answers, exits, error));
    EXPECT_NE(error.find("longer than SQLite takes"), std::string::npos) << error;
}

} // namespace

// The game's history is checked after launch: nothing touches the file before the check, the
// answers given meanwhile wait and then go in, or are dropped with one warning, by the outcome.
TEST_F(SqliteHistoryTest, AfterLaunchTheCheckDecidesWhatTheWaitingAnswersBecome) {
    struct Case {
        const char* what;
        std::string folder;
        std::function<void()> prepare;
        // Three answers are given in each case: 10 before the check, 11 once it has been started
        // and 12 after its outcome. The healthy history therefore ends with 4 + 3 = 7, the new and
        // the replaced ones with 3, and the missing folder with none.
        std::size_t kept; // answers in the folder's history afterwards
        int warnings;
        bool keptAside;
    };
    const Case cases[] = {
        {"a healthy history", dir + "/healthy",
         [&] {
             std::filesystem::create_directories(dir + "/healthy");
             makeHistory(dir + "/healthy", 4);
         },
         7, 0, false},
        {"no history yet", dir + "/new", [&] { std::filesystem::create_directories(dir + "/new"); },
         3, 0, false},
        {"not a database", dir + "/bad",
         [&] {
             std::filesystem::create_directories(dir + "/bad");
             writeBytes(dir + "/bad/" + SqliteHistory::FILE_NAME, std::string(5000, 'x'));
         },
         3, 1, true},
        {"a folder that is not there", dir + "/missing", [] {}, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        c.prepare();
        const bool existed = std::filesystem::exists(SqliteHistory::pathIn(c.folder));
        const std::string before = existed ? readFile(SqliteHistory::pathIn(c.folder)) : "";
        {
            auto history = SqliteHistory::openForGameAfterLaunch(c.folder);
            ASSERT_NE(history, nullptr);
            EXPECT_TRUE(history->recordAnswer(answerNumber(10))) << "kept for the check";
            EXPECT_EQ(std::filesystem::exists(SqliteHistory::pathIn(c.folder)), existed);
            if (existed) {
                EXPECT_EQ(readFile(SqliteHistory::pathIn(c.folder)), before) << "untouched";
            }
            history->startCheck();
            EXPECT_TRUE(history->recordAnswer(answerNumber(11)));
            // takeCheckOutcome is asked until it has an outcome to give, so answer 12 and the look
            // at keptAsidePath come after the check has been decided.
            while (!history->takeCheckOutcome()) {
                std::this_thread::yield();
            }
            history->recordAnswer(answerNumber(12));
            EXPECT_EQ(history->keptAsidePath().empty(), !c.keptAside);
        }
        if (std::filesystem::exists(c.folder)) {
            // Read after the block above has closed the history, so what was still waiting to be
            // written has to be in the file by now. The folder that does not exist has nothing to
            // read and is left out.
            EXPECT_EQ(answersIn(c.folder), c.kept);
        }
        EXPECT_EQ(static_cast<int>(warnings.size()), c.warnings);
    }
}

// Without a first frame (a run that ends at once) the check still runs at the end, so nothing
// given is lost.
TEST_F(SqliteHistoryTest, AHistoryNeverCheckedIsCheckedAndWrittenWhenItCloses) {
    {
        // startCheck is never called here, so closing the history at the end of the block has to
        // do both the check and the writing. The reader below opens only after that.
        auto history = SqliteHistory::openForGameAfterLaunch(dir);
        EXPECT_TRUE(history->recordAnswer(answerNumber(0)));
        EXPECT_TRUE(history->recordExit({1766500009000, 60, 14, 4}));
    }
    SqliteHistory reader;
    std::string error;
    ASSERT_TRUE(reader.openForReading(dir, error)) << error;
    EXPECT_EQ(reader.answers().size(), 1u);
    EXPECT_EQ(reader.exits().size(), 1u);
}

// The writer commits what it was handed at a flush, whenever the flush comes, and says why it
// stops once, on the game thread.
TEST_F(SqliteHistoryTest, TheWriterCommitsWhatWasHandedOverByEveryFlush) {
    struct Case {
        const char* what;
        bool startFirst;
        int answers;
    };
    // The first case flushes without startCheck, so the flush itself has to see to the check
    // before it can write. With 250 answers and one flush, what was handed over must go in as a
    // whole, however much it is.
    const Case cases[] = {
        {"a flush before the first frame", false, 3},
        {"a flush after it", true, 1},
        {"many answers in one window", true, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto history = SqliteHistory::openForGameAfterLaunch(dir);
        if (c.startFirst) {
            history->startCheck();
        }
        for (int n = 0; n < c.answers; ++n) {
            EXPECT_TRUE(history->recordAnswer(answerNumber(n)));
        }
        EXPECT_TRUE(history->recordExit({1766500009000, 60, 14, 4}));
        history->flush(true);
        // Counted straight after the flush while the history is still open, so flush(true) may
        // return only when the rows are committed and another connection can see them.
        EXPECT_EQ(answersIn(dir), static_cast<std::size_t>(c.answers));
        SqliteHistory reader;
        std::string error;
        ASSERT_TRUE(reader.openForReading(dir, error)) << error;
        EXPECT_EQ(reader.exits().size(), 1u);
        // This answer gets no flush of its own; only the reset that follows can write it, which is
        // why the count then rises by one.
        EXPECT_TRUE(history->recordAnswer(answerNumber(c.answers)));
        history.reset();
        EXPECT_EQ(answersIn(dir), static_cast<std::size_t>(c.answers) + 1) << "written at quit";
        EXPECT_TRUE(warnings.empty());
    }
    auto history = SqliteHistory::openForGameAfterLaunch(dir);
    history->startCheck();
    history->flush(true);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    for (int n = 0; n < 5; ++n) {
        history->recordAnswer(answerNumber(n));
        // Each of the five rounds flushes, so the writer meets the missing file again and again,
        // and still a single warning may reach the sink.
        history->flush(true);
    }
    EXPECT_EQ(warningsWith("moved or deleted"), 1);
    EXPECT_EQ(warnings.size(), 1u);
}
