// The practice history the headless host keeps in its data folder: a level played through the
// host leaves ten rows, and a host killed in the middle of a level leaves a clean history.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "engine/services/FileSettingsBackend.h"
#include "game/LevelCatalogue.h"
#include "host/HistoryCsv.h"
#include "host/SqliteHistory.h"
#include "tests/host/SmallDisk.h"

// POSIX leaves this declaration to the program; it is handed to posix_spawn so that the host gets
// the test's own environment.
extern char** environ;

namespace {

// Works the exercise out again from the recorded operands, so that the stored result is checked
// against something other than itself. Whatever is not one of the three named operations is taken
// as a division in whole numbers, with -1 for a zero divisor.
int applyOperation(const PracticeAnswer& a) {
    switch (a.operation) {
    case LevelCatalogue::Addition:
        return a.first + a.second;
    case LevelCatalogue::Subtraction:
        return a.first - a.second;
    case LevelCatalogue::Multiplication:
        return a.first * a.second;
    default:
        return a.second != 0 ? a.first / a.second : -1;
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Rows in the answers table, read the way a second process would; -1 while unreadable.
int countAnswers(const std::string& path) {
    // Opening read only never creates the file. Until the host has made the database and its
    // table, or while a lock is in the way, one of the steps fails and the count stays -1, which
    // the caller takes as "look again".
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM answers", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            count = sqlite3_column_int(s, 0);
        }
        sqlite3_finalize(s);
    }
    // SQLite usually hands out a handle even when opening failed, so it is closed on every path;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return count;
}

// The answer is "ok" for a sound database, otherwise the first problem SQLite names. "cannot open"
// also stays when the check itself cannot be run.
std::string integrityOf(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    // Read-write access lets SQLite finish the recovery a killed writer leaves behind, which can
    // need writing. Without the create flag a missing file is still an error and not a new, empty
    // and therefore sound database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

class HeadlessHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name into it.
        char pattern[] = "/tmp/reken-history-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        data = dir + "/data";
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    int run(const std::string& arguments) const {
        const std::string command = std::string("'") + REKEN_HEADLESS_BINARY + "' --data-dir '" +
                                    data + "' " + arguments + " >'" + dir + "/out.txt' 2>'" + dir +
                                    "/err.txt' </dev/null";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // Opens the database anew on every call, so the rows are those on disk after the host has
    // ended.
    std::vector<PracticeAnswer> answers() const {
        SqliteHistory history;
        std::string error;
        EXPECT_TRUE(history.openForReading(data, error)) << error;
        return history.answers();
    }

    std::string dir;
    std::string data;
};

TEST_F(HeadlessHistoryTest, ALevelPlayedThroughTheHostLeavesTenRowsWithTheirFields) {
    // Level 1 is answered with buttons and level 2 on the keypad, so the two cases cover both
    // values of the keypad field.
    struct Case {
        int level;
        bool keypad;
    };
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The second case must not find the first one's rows, or there would be twenty instead of
        // ten.
        ASSERT_EQ(std::system(("rm -rf '" + data + "'").c_str()), 0);
        // The autoplayer plays the unlock level.
        ASSERT_TRUE(engine::FileSettingsBackend(data).save({{"unlocklevel", c.level}}));
        // This time and the one taken after the run enclose every answer's timestamp. They use the
        // system clock because the rows hold milliseconds since the epoch.
        const auto before = std::chrono::system_clock::now();
        ASSERT_EQ(run("--autoplay 1 --mistakes 0.4 --answer-delay 1.25 --export-history '" + dir +
                      "/history.csv'"),
                  0)
            << readFile(dir + "/err.txt");
        const auto after = std::chrono::system_clock::now();

        const std::vector<PracticeAnswer> rows = answers();
        ASSERT_EQ(rows.size(), 10u);
        int right = 0;
        // The score is added up again from the rows, to be compared with the high score the game
        // saved.
        int points = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const PracticeAnswer& a = rows[i];
            EXPECT_EQ(a.level, c.level);
            EXPECT_EQ(a.exercise, static_cast<int>(i) + 1);
            EXPECT_EQ(a.operation, LevelCatalogue::Addition);
            EXPECT_EQ(a.correctResult, applyOperation(a));
            EXPECT_EQ(a.right, a.givenAnswer == a.correctResult);
            EXPECT_EQ(a.keypad, c.keypad);
            // The autoplayer answers 1.25 s after the exercise has settled on screen.
            EXPECT_GE(a.seconds, 1.25 - 1e-3);
            // With the line above this accepts 1.249 s up to just under 1.85 s: a millisecond for
            // rounding below, and 0.6 s above for the time the answer takes to get through.
            EXPECT_LT(a.seconds, 1.25 + 0.6);
            // A right answer earns 30 less its seconds, cut to a whole number and never under 5:
            // 1.25 s gives 28.75, so 28 points, and from 25 s on it stays at 5. A wrong answer
            // earns nothing. The time is narrowed to float before the subtraction, which can
            // matter right at a whole number.
            points +=
                a.right ? std::max(5, static_cast<int>(30 - static_cast<float>(a.seconds))) : 0;
            using std::chrono::duration_cast;
            using std::chrono::milliseconds;
            EXPECT_GE(a.answeredAtMillis,
                      duration_cast<milliseconds>(before.time_since_epoch()).count());
            EXPECT_LE(a.answeredAtMillis,
                      duration_cast<milliseconds>(after.time_since_epoch()).count());
            right += a.right ? 1 : 0;
        }
        EXPECT_GT(right, 0);
        EXPECT_LT(right, 10) << "the autoplayer's mistakes are recorded as wrong";
        // The recorded times are the ones the score was counted from.
        const auto saved = engine::FileSettingsBackend(data).load();
        // Saved scores count levels from 0, so level 1 is highscore0. A missing key makes at
        // throw, which fails the test too.
        EXPECT_EQ(saved.at("highscore" + std::to_string(c.level - 1)), points);
        const std::string csv = readFile(dir + "/history.csv");
        EXPECT_EQ(csv.rfind(std::string(HistoryCsv::HEADER) + "\r\n", 0), 0u);
        // One header line and ten rows, each ended by a line feed.
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 11);
        EXPECT_NE(csv.find(c.keypad ? ",keypad\r\n" : ",buttons\r\n"), std::string::npos);
    }
}

TEST_F(HeadlessHistoryTest, KillsInTheMiddleOfALevelKeepTheEarlierRowsAndOpenClean) {
    const std::string database = SqliteHistory::pathIn(data);
    // Rows that survived the kills so far. All rounds use one data folder, so each builds on what
    // the last one left.
    std::size_t kept = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1));
        // The host is spawned directly and not through a shell, so the process id is its own and
        // the kill reaches it. A thousand levels keep it busy well past the rows waited for.
        std::vector<std::string> words = {
            REKEN_HEADLESS_BINARY, "--data-dir", data, "--autoplay", "1000", "--mistakes", "0.5"};
        std::vector<char*> argv;
        // argv points into these strings, so words must stay unchanged until the spawn is done.
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        pid_t child = 0;
        ASSERT_EQ(
            ::posix_spawn(&child, REKEN_HEADLESS_BINARY, nullptr, nullptr, argv.data(), environ),
            0);
        // Kill a few rows further each round, at whatever moment comes: the writer commits in
        // groups (at a level's end at the latest), so the rows seen need not stop mid-level.
        const int wanted = static_cast<int>(kept) + 3 + 4 * round;
        // -1 is also what countAnswers gives before there is a database. In the first round 3 rows
        // are waited for; in the third, with 20 kept, it would be 20 + 3 + 8 = 31.
        int seen = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            seen = countAnswers(database);
            if (seen >= wanted) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // A host that has already ended but has not been waited for still accepts the signal, so
        // success here proves nothing; the status below tells whether the kill ended it.
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waiting also makes sure that the process is gone, and its file locks with it, before the
        // database is opened again.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the host ran to its end before the kill";
        // Checked only after the kill, so that a failure here leaves no host running.
        ASSERT_GE(seen, wanted) << "no rows appeared in time";

        EXPECT_EQ(integrityOf(database), "ok");
        const std::vector<PracticeAnswer> rows = answers();
        // More rows than seen are fine, since the host may have committed again between the last
        // count and the kill; fewer would mean that committed rows were lost.
        EXPECT_GE(rows.size(), static_cast<std::size_t>(seen)) << "a committed row went";
        for (std::size_t i = 1; i < rows.size(); ++i) {
            // A level goes on from one row to the next, or a new one begins.
            EXPECT_TRUE(rows[i].exercise == 1 || rows[i].exercise == rows[i - 1].exercise + 1)
                << "row " << i;
        }
        kept = rows.size();
    }
    // The next start opens the same history without keeping anything aside and adds to it.
    ASSERT_EQ(run("--autoplay 1"), 0) << readFile(dir + "/err.txt");
    // The extra run plays one whole level, so exactly ten rows join those kept.
    EXPECT_EQ(answers().size(), kept + 10);
    EXPECT_EQ(readFile(dir + "/err.txt").find("kept aside"), std::string::npos);
}

TEST_F(HeadlessHistoryTest, ADamagedHistoryIsKeptAsideAndTheGamePlaysOnWithANewOne) {
    // Saving also brings the data folder into being, which the plain file written below needs.
    ASSERT_TRUE(engine::FileSettingsBackend(data).save({{"unlocklevel", 3}}));
    const std::string settingsBefore = readFile(data + "/settings.txt");
    // Ten thousand equal bytes lack the header every SQLite file starts with, so this cannot be
    // opened as a database.
    const std::string garbage(10000, '\x07');
    std::ofstream(SqliteHistory::pathIn(data), std::ios::binary) << garbage;

    ASSERT_EQ(run("--autoplay 1 --report '" + dir + "/report.html'"), 0)
        << readFile(dir + "/err.txt");
    EXPECT_NE(readFile(dir + "/err.txt").find("kept aside as"), std::string::npos)
        << "the warning reaches standard error";
    // Only the level just played is in the new history; nothing is taken over from the damaged
    // file.
    EXPECT_EQ(answers().size(), 10u);
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        // Only the beginning of the name is fixed. The contents are compared as well, to show that
        // the file was moved as it was.
        if (name.rfind("history.sqlite.damaged-", 0) == 0) {
            ++aside;
            EXPECT_EQ(readFile(entry.path().string()), garbage);
        }
    }
    EXPECT_EQ(aside, 1);
    // The progress file went on as always: the level was played and saved.
    const auto saved = engine::FileSettingsBackend(data).load();
    // The run began at level 3, so one faultless level gives 4.
    EXPECT_EQ(saved.at("unlocklevel"), 4);
    EXPECT_NE(readFile(data + "/settings.txt"), settingsBefore);
    const std::string report = readFile(dir + "/report.html");
    EXPECT_NE(report.find("\"totals\":{\"answers\":10,"), std::string::npos);
}

// On a nearly full disk the progress comes first: every level is saved, the history stops
// writing (said once) and is never moved aside, and it records again once there is room.
TEST_F(HeadlessHistoryTest, OnANearlyFullDiskEveryLevelIsSavedAndTheHistoryKept) {
    SmallDisk disk(1024 * 1024);
    if (!disk.available()) {
        GTEST_SKIP() << "a full disk needs a tmpfs, which needs root";
    }
    // Only the data folder goes to the small disk. The output files stay in the usual folder, so
    // the warnings can still be written when the disk is full.
    data = disk.path() + "/data";
    ASSERT_EQ(run("--autoplay 3 --answer-delay 0.1"), 0) << readFile(dir + "/err.txt");
    ASSERT_EQ(answers().size(), 30u);
    // 40 KB is under the 256 KB the history wants free, yet enough for the small progress file.
    disk.leaveFree(40 * 1024);
    EXPECT_EQ(run("--autoplay 5 --answer-delay 0.1"), 0) << readFile(dir + "/err.txt");
    // Three levels before and five on the full disk, starting at 1: 1 + 3 + 5 = 9, so no level's
    // save was lost.
    EXPECT_EQ(engine::FileSettingsBackend(data).load().at("unlocklevel"), 9);
    const std::string said = readFile(dir + "/err.txt");
    EXPECT_NE(said.find("less than 256 KB free"), std::string::npos) << said;
    // The search goes on just past the first "History", so a second message about it fails the
    // test.
    EXPECT_EQ(said.find("History", said.find("History") + 1), std::string::npos) << said;
    disk.freeAll();
    EXPECT_EQ(run("--autoplay 1 --answer-delay 0.1"), 0) << readFile(dir + "/err.txt");
    // 30 rows from before plus 10 from this level: the five levels played on the full disk left
    // none.
    EXPECT_EQ(answers().size(), 40u);
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos);
    }
}

// The round a run printed: "practice: 1 + 2, 3 + 1, ..." as (operation, first, second).
std::vector<std::tuple<int, int, int>> printedRound(const std::string& output) {
    std::vector<std::tuple<int, int, int>> facts;
    const std::size_t start = output.find("practice:");
    // The 9 skips the length of "practice:". Without that word the reading starts at the end of
    // the output, which gives an empty round.
    std::istringstream in(output.substr(start == std::string::npos ? output.size() : start + 9));
    std::string line;
    std::getline(in, line);
    std::istringstream items(line);
    for (std::string item; std::getline(items, item, ',');) {
        int first = 0, second = 0;
        char sign = 0;
        if (std::sscanf(item.c_str(), " %d %c %d", &first, &sign, &second) == 3) {
            // The place in the string gives the operation's number: + is 1, - is 2, x is 3 and :
            // is 4. An unknown sign becomes 0, because npos + 1 wraps around.
            const int operation = std::string("+-x:").find(sign) + 1;
            facts.emplace_back(operation, first, second);
        }
    }
    return facts;
}

TEST_F(HeadlessHistoryTest, APracticeRoundByTheAutoplayerBringsItsWrongAnswersBackFirst) {
    ASSERT_EQ(run("--autoplay 2 --mistakes 0.3"), 0) << readFile(dir + "/err.txt");
    ASSERT_EQ(run("--practice --autoplay 1 --mistakes 0.5"), 0) << readFile(dir + "/err.txt");
    const std::string played = readFile(dir + "/out.txt");
    EXPECT_NE(played.find("autoplay: 1 levels"), std::string::npos) << played;

    // A set, because a fact can be missed more than once and the order of the mistakes does not
    // matter.
    std::set<std::tuple<int, int, int>> wrong;
    int practised = 0;
    for (const PracticeAnswer& a : answers()) {
        if (a.practice) {
            ++practised;
            // Practice rows belong to no level and carry level 0, which sets them apart from the
            // twenty rows of the first run.
            EXPECT_EQ(a.level, 0);
            EXPECT_TRUE(a.keypad);
            if (!a.right) {
                wrong.insert({a.operation, a.first, a.second});
            }
        }
    }
    EXPECT_EQ(practised, 10);
    ASSERT_FALSE(wrong.empty()) << "the autoplayer made no mistake to practise";

    // The facts just answered right moved up and wait a day; the wrong ones are due at once.
    ASSERT_EQ(run("--practice"), 0) << readFile(dir + "/err.txt");
    const auto next = printedRound(readFile(dir + "/out.txt"));
    // The range taken from the front below would run past the end if the round were shorter than
    // the list of mistakes.
    ASSERT_GE(next.size(), wrong.size()) << readFile(dir + "/out.txt");
    // With three facts wrong, the first three printed must be those three in any order; what
    // follows them is left open.
    const std::set<std::tuple<int, int, int>> first(next.begin(), next.begin() + wrong.size());
    EXPECT_EQ(first, wrong) << readFile(dir + "/out.txt");
}

} // namespace
