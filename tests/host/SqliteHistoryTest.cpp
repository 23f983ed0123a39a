// The SQLite practice history: what it keeps, how much, and what it does with a damaged file.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/LevelCatalogue.h"
#include "host/SqliteHistory.h"

namespace {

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

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SqliteHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/reken-sqlite-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string file() const { return SqliteHistory::pathIn(dir); }
    int foldersEntriesNamed(const std::string& part) const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            count += entry.path().filename().string().find(part) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    std::string dir;
};

TEST_F(SqliteHistoryTest, EveryFieldComesBackAsRecordedAcrossAReopen) {
    {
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
    EXPECT_EQ(queryText(file(), "PRAGMA user_version"), "1") << "reading changes nothing";

    SqliteHistory history;
    ASSERT_TRUE(history.open(dir, error)) << error;
    EXPECT_TRUE(history.keptAsidePath().empty());
    EXPECT_EQ(foldersEntriesNamed("damaged"), 0);
    expectTheOldRows(history);
    ASSERT_TRUE(history.recordAnswer(answerNumber(1)));
    EXPECT_TRUE(history.answers().back().practice);
    EXPECT_EQ(queryText(file(), "PRAGMA user_version"), "2");
    EXPECT_EQ(queryText(file(), "SELECT count(*) FROM answers WHERE practice = 1"), "1");
}

TEST_F(SqliteHistoryTest, OnlyTheLatestAnswersAreKept) {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
            if (std::string(c.what) == "a newer schema") {
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr),
                          SQLITE_OK);
                sqlite3_close(db);
            } else {
                const std::string whole = readFile(file());
                ASSERT_GT(whole.size(), 8192u);
                std::string damaged = whole.substr(0, whole.size() / 2);
                damaged.replace(100, 3000, std::string(3000, '\x5a'));
                std::ofstream(file(), std::ios::binary | std::ios::trunc) << damaged;
            }
        }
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

} // namespace
