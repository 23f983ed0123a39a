/*
 * Tests how Status keeps level progress in the settings store and reports it to the Java game
 * services. A test usually fills the store, launches a Status that loads from it, calls its
 * methods and then checks three results: the stored values, the calls recorded in Java and the log
 * lines. Levels run from 1 to 90, but their keys end in the level minus one, so "highscore4"
 * belongs to level 5. The store, the installed services and the log sink are global; the fixture
 * sets them up and resets them around each test. A second fixture repeats launches against files
 * on disk.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "android/JniGameServices.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/services/FileSettingsBackend.h"
#include "engine/services/SettingsStore.h"
#include "game/GameServiceIds.h"
#include "game/LevelCatalogue.h"
#include "game/Status.h"
#include "tests/bridge/TestJvm.h"

using Calls = std::vector<std::string>;
using Values = std::map<std::string, int>;

namespace {

engine::SettingsStore& store() {
    return engine::SettingsStore::getInstance();
}

std::string submitted(const char* id, long score) {
    return std::string("submitScore(") + id + "," + std::to_string(score) + ")";
}

// The recorder's text for an unlocked achievement.
std::string unlocked(const char* id) {
    return std::string("unlockAchievement(") + id + ")";
}

// A memory-only settings store with the given values, the Android host's game services over a
// recorder that has seen nothing, and the log lines of the test.
class StatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestJvm::takeJavaCalls();
        GameServices::install(std::make_unique<JniGameServices>());
        store().reset();
        previousSink = engine::setLogSink(
            [this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
    }
    // The status and the pool's references go first, while the sink and the services are still in
    // place. The sink's lambda points at this fixture, so it must be replaced before the fixture
    // is destroyed.
    void TearDown() override {
        engine::safeRelease(status);
        engine::AutoreleasePool::getInstance().clear();
        engine::setLogSink(previousSink);
        store().reset();
        GameServices::install(nullptr);
    }

    // Writes around Status, straight into the store. Level values have to be there before
    // launch(), because loading copies them into lists.
    void storeValues(const Values& values) {
        for (const auto& [key, value] : values) {
            store().setIntegerForKey(key, value);
        }
    }
    // A launch: the store is created (counting the launch) and loaded; the recorder and the log
    // start afresh after it.
    Status* launch(bool load = true) {
        // A test may launch several times; the previous status is let go first. The member starts
        // out null, so the first launch releases nothing.
        engine::safeRelease(status);
        status = Status::create();
        EXPECT_NE(status, nullptr);
        // create() leaves its reference to the autorelease pool, so the fixture takes one of its
        // own to keep the status alive until it releases it.
        status->retain();
        // Without loading, the status has counted the launch but has no level lists yet.
        if (load) {
            status->doLoad();
        }
        TestJvm::takeJavaCalls();
        logLines.clear();
        return status;
    }
    // Compares whole lines, so "Flush unlocklevel 9" is not found in "Flush unlocklevel 90".
    bool logged(const std::string& line) const {
        for (const std::string& each : logLines) {
            if (each == line) {
                return true;
            }
        }
        return false;
    }
    // Looks for both keys of all levels, whatever their values. Tests store only a few of them, so
    // finding the full set shows that a save has written the lists.
    static bool holdsAllLevelKeys(const Values& values) {
        for (int i = 0; i < LevelCatalogue::LEVEL_COUNT; ++i) {
            if (values.count("highscore" + std::to_string(i)) == 0 ||
                values.count("starsperlevel" + std::to_string(i)) == 0) {
                return false;
            }
        }
        return true;
    }

    // Holds one reference, taken by launch() or by the test that creates the status itself;
    // TearDown() releases it.
    Status* status = nullptr;
    std::vector<std::string> logLines;

private:
    engine::LogSink previousSink;
};

TEST_F(StatusTest, CreationCountsTheLaunchAndLoadingReadsLevelNUnderSuffixNMinusOne) {
    storeValues({{"status.aantalkeergestart", 6},
                 {"highscore0", 21},
                 {"highscore89", 290},
                 {"starsperlevel0", 2},
                 {"starsperlevel89", 3},
                 {"starsperlevel1", 1}});
    // Created by hand, because launch() would clear the log lines checked below.
    status = Status::create();
    ASSERT_NE(status, nullptr);
    status->retain();
    // Already 7 before doLoad(): creation alone counts the launch and stores it.
    EXPECT_EQ(store().getIntegerForKey("status.aantalkeergestart"), 7);
    EXPECT_EQ(status->getStartLevel(), 0);
    status->doLoad();
    EXPECT_EQ(logLines, (std::vector<std::string>{
                            "Status Init", "Ophalen high scores", "Einde Load status",
                            "_starsperlevel->count() = 90", "_highscores->count() = 90"}));
    EXPECT_EQ(status->getHighScoreLevel(1), 21);
    EXPECT_EQ(status->getHighScoreLevel(90), 290);
    EXPECT_EQ(status->getAantalStarsLevel(1), 2);
    EXPECT_EQ(status->getAantalStarsLevel(2), 1);
    EXPECT_EQ(status->getAantalStarsLevel(90), 3);
    // 21 + 290 points, and below it 2 + 1 + 3 stars; levels without a stored value add 0.
    EXPECT_EQ(status->getTotalPoints(), 311);
    EXPECT_EQ(status->getTotalStars(), 6);
    // Loading reports nothing to the game services, even with scores present.
    EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{});
}

// One attempt to unlock a level from a stored unlock level; a null achievement means that none is
// reported.
struct UnlockCase {
    int stored;
    int level;
    bool accepted;
    const char* achievement;
};

TEST_F(StatusTest, SetUnlockLevelAcceptsCurrentUpTo90AndReportsIt) {
    // Accepted levels run from the stored one, read as at least 1, up to 90. Repeating the current
    // level and skipping ahead are both allowed, as in {3, 3} and {1, 7}. The achievement depends
    // on the requested level alone: {2, 4} passes level 3 but does not report it.
    const UnlockCase table[] = {
        {4, 4, true, nullptr},
        {2, 3, true, ACHIEVEMENT_LEVEL_3},
        {3, 3, true, ACHIEVEMENT_LEVEL_3},
        {2, 4, true, nullptr},
        {4, 5, true, ACHIEVEMENT_LEVEL_5},
        {1, 7, true, ACHIEVEMENT_LEVEL_7},
        {11, 12, true, ACHIEVEMENT_LEVEL_12},
        {12, 13, true, ACHIEVEMENT_LEVEL_13},
        {13, 14, true, nullptr},
        {89, 90, true, nullptr},
        {90, 90, true, nullptr},
        {5, 91, false, nullptr},
        {5, 4, false, nullptr},
        {1, 0, false, nullptr},
        {90, 89, false, nullptr},
        {0, 0, false, nullptr},
    };
    for (const UnlockCase& entry : table) {
        SCOPED_TRACE("stored " + std::to_string(entry.stored) + ", level " +
                     std::to_string(entry.level));
        store().reset();
        // The two scores give the total of 75 expected in the last report.
        storeValues({{"unlocklevel", entry.stored}, {"highscore2", 40}, {"highscore60", 35}});
        launch();
        // Taken after the launch, which itself changes the store by counting.
        const Values before = store().values();

        EXPECT_EQ(status->setUnlockLevel(entry.level), entry.accepted);

        if (!entry.accepted) {
            // A refusal leaves the whole store as it was and reports nothing.
            EXPECT_EQ(store().values(), before);
            EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{});
            continue;
        }
        EXPECT_EQ(store().getIntegerForKey("unlocklevel"), entry.level);
        EXPECT_TRUE(logged("Flush unlocklevel " + std::to_string(entry.level)));
        // Accepting a level also saves the lists, which explains the total score at the end of the
        // reports.
        EXPECT_TRUE(holdsAllLevelKeys(store().values()));
        // The order is part of the check: the level first, then its achievement if it has one,
        // then the total score from the save.
        Calls expected{submitted(LEADERBOARD_LEVEL, entry.level)};
        if (entry.achievement != nullptr) {
            expected.push_back(unlocked(entry.achievement));
        }
        expected.push_back(submitted(LEADERBOARD_TOTAL_SCORE, 75));
        EXPECT_EQ(TestJvm::takeJavaCalls(), expected);
    }
}

TEST_F(StatusTest, StoredUnlockLevelIsClampedOnEveryReadButNotCorrected) {
    const std::pair<int, int> table[] = {{0, 1},   {-5, 1},  {250, 90}, {1, 1},
                                         {37, 37}, {90, 90}, {91, 90}};
    launch();
    for (const auto& [stored, read] : table) {
        SCOPED_TRACE(stored);
        // Changed after loading on purpose: the unlock level is read from the store at each call
        // and not kept in the status, so no new launch is needed.
        store().setIntegerForKey("unlocklevel", stored);
        logLines.clear();
        EXPECT_EQ(status->getUnlockLevel(), read);
        EXPECT_EQ(logLines,
                  std::vector<std::string>{"unlocklevel na ophalen " + std::to_string(read)});
        // Only the returned value is limited: a stored 250 reads as 90 but stays 250.
        EXPECT_EQ(store().getIntegerForKey("unlocklevel"), stored);
    }
    // A stored 0 still lets level 1 be unlocked, and refuses 0.
    store().setIntegerForKey("unlocklevel", 0);
    // The comparison uses the limited value 1, not the stored 0, so 0 is too low and 1 counts as
    // the current level.
    EXPECT_FALSE(status->setUnlockLevel(0));
    EXPECT_TRUE(status->setUnlockLevel(1));
}

TEST_F(StatusTest, StarsOnlyRiseAndAreWrittenByTheNextSave) {
    storeValues({{"starsperlevel4", 3}, {"starsperlevel5", 1}});
    launch();
    // Level 5 already has 3 stars, so 2 is ignored; level 6 rises from 1 to 2.
    status->setAantalStarsLevel(5, 2);
    status->setAantalStarsLevel(6, 2);
    EXPECT_EQ(logLines.front(), "_ay count 90");
    EXPECT_EQ(status->getAantalStarsLevel(5), 3);
    EXPECT_EQ(status->getAantalStarsLevel(6), 2);
    // The new star count is still only in memory; a launch before the next save would lose it.
    EXPECT_EQ(store().getIntegerForKey("starsperlevel5"), 1);
    EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{});

    status->doSave();
    EXPECT_EQ(store().getIntegerForKey("starsperlevel4"), 3);
    EXPECT_EQ(store().getIntegerForKey("starsperlevel5"), 2);
    EXPECT_EQ(status->getTotalStars(), 5);
}

TEST_F(StatusTest, ALowerHighScoreKeepsTheBestButStillSavesEverything) {
    storeValues({{"highscore4", 50}, {"highscore0", 7}});
    launch();
    status->setHighScoreLevel(5, 40);
    // One line from the setter, a running total for each of the 90 levels and the closing submit
    // line make 92.
    EXPECT_EQ(logLines.size(), 92u);
    EXPECT_EQ(logLines.front(), "setHigh Score count 90");
    // Index 0 is the setter's own line, so index n shows the total after level n: 7 after level 1,
    // and 7 + 50 = 57 after level 5.
    EXPECT_EQ(logLines[1], "doSave New totaalscore 7");
    EXPECT_EQ(logLines[5], "doSave New totaalscore 57");
    EXPECT_EQ(logLines.back(), "Submit Totaalscore");
    EXPECT_EQ(status->getHighScoreLevel(5), 50);
    EXPECT_EQ(store().getIntegerForKey("highscore4"), 50);
    EXPECT_TRUE(holdsAllLevelKeys(store().values()));
    // The total is submitted even though the lower score changed nothing.
    EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{submitted(LEADERBOARD_TOTAL_SCORE, 57)});

    status->setHighScoreLevel(5, 61);
    EXPECT_EQ(store().getIntegerForKey("highscore4"), 61);
    // 7 + 61 = 68: the better score replaces the 50 and is not added to it.
    EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{submitted(LEADERBOARD_TOTAL_SCORE, 68)});
}

TEST_F(StatusTest, LevelsOutsideOneTo90ReadZeroAndChangeNothing) {
    storeValues(
        {{"highscore0", 12}, {"starsperlevel0", 2}, {"highscore89", 9}, {"starsperlevel89", 1}});
    launch();
    const Values before = store().values();
    // Covers both neighbours of the valid range and values further out.
    for (int level : {0, -1, 91, 1000}) {
        SCOPED_TRACE(level);
        logLines.clear();
        EXPECT_EQ(status->getAantalStarsLevel(level), 0);
        // Checked before the other calls, so only the lines of this getter are present.
        EXPECT_EQ(logLines, (std::vector<std::string>{"getaantalstarslevel Starsarray count 90",
                                                      "getaantalstarslevel parlevel " +
                                                          std::to_string(level) + " onjuist"}));
        EXPECT_EQ(status->getHighScoreLevel(level), 0);
        status->setHighScoreLevel(level, 300);
        status->setAantalStarsLevel(level, 3);
    }
    EXPECT_EQ(status->getTotalPoints(), 21);
    EXPECT_EQ(status->getTotalStars(), 3);
    // Unlike a score that is merely too low, a level out of range does not even cause a save.
    EXPECT_EQ(store().values(), before);
    EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{});
}

TEST_F(StatusTest, BeforeLoadingTotalsAreZeroAndSavingWritesNothing) {
    storeValues({{"highscore0", 12}, {"starsperlevel0", 2}, {"unlocklevel", 2}});
    launch(false);
    const Values before = store().values();
    EXPECT_EQ(status->getTotalPoints(), 0);
    EXPECT_EQ(status->getTotalStars(), 0);
    EXPECT_EQ(logLines, (std::vector<std::string>{"Kanniet Status getTotalpoints 0",
                                                  "Kanniet Status getTotalStars 0"}));
    EXPECT_EQ(status->getAantalStarsLevel(1), 0);
    EXPECT_EQ(status->getHighScoreLevel(1), 0);
    // There are no lists to change yet, so both setters have no effect; the stored 12 points and 2
    // stars must survive them.
    status->setAantalStarsLevel(1, 3);
    status->setHighScoreLevel(1, 100);
    logLines.clear();
    status->doSave();
    // A save of loaded lists logs 91 lines; this single one shows that it stopped at once. Going
    // on would put empty lists over the player's stored progress.
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_EQ(store().values(), before);
    EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{});

    // Unlocking still stores the unlock level and reports it; the lists are not saved.
    EXPECT_TRUE(status->setUnlockLevel(3));
    EXPECT_EQ(store().getIntegerForKey("unlocklevel"), 3);
    EXPECT_EQ(store().getIntegerForKey("highscore0"), 12);
    // No total score follows here, since that report comes from saving the lists.
    EXPECT_EQ(TestJvm::takeJavaCalls(),
              (Calls{submitted(LEADERBOARD_LEVEL, 3), unlocked(ACHIEVEMENT_LEVEL_3)}));
}

TEST_F(StatusTest, StoredValuesTheGameCannotWriteReadAsTheNearestItCan) {
    // Loading limits stars to 0 to 3 and high scores to 0 to 300: a stored 301 gives 3 stars and
    // 300 points.
    const struct {
        int stored;
        int stars;
        int highScore;
    } table[] = {
        {INT_MIN, 0, 0}, {-1, 0, 0},    {0, 0, 0},     {2, 2, 2},         {3, 3, 3},
        {4, 3, 4},       {300, 3, 300}, {301, 3, 300}, {INT_MAX, 3, 300},
    };
    for (const auto& entry : table) {
        SCOPED_TRACE(entry.stored);
        store().reset();
        // The first and the last level get the same value, so both ends of the lists are checked
        // and the totals are twice one level's value.
        storeValues({{"starsperlevel0", entry.stored},
                     {"starsperlevel89", entry.stored},
                     {"highscore0", entry.stored},
                     {"highscore89", entry.stored}});
        launch();
        EXPECT_EQ(status->getAantalStarsLevel(1), entry.stars);
        EXPECT_EQ(status->getAantalStarsLevel(90), entry.stars);
        EXPECT_EQ(status->getHighScoreLevel(1), entry.highScore);
        EXPECT_EQ(status->getHighScoreLevel(90), entry.highScore);
        EXPECT_EQ(status->getTotalStars(), 2 * entry.stars);
        EXPECT_EQ(status->getTotalPoints(), 2 * entry.highScore);
        // A save writes what was read, so the file holds only values the game can write.
        status->doSave();
        EXPECT_EQ(store().getIntegerForKey("starsperlevel0"), entry.stars);
        EXPECT_EQ(store().getIntegerForKey("highscore89"), entry.highScore);
        EXPECT_EQ(TestJvm::takeJavaCalls(),
                  Calls{submitted(LEADERBOARD_TOTAL_SCORE, 2 * entry.highScore)});
    }
}

TEST_F(StatusTest, TheLaunchCountStartsOverFromNothingAndStopsAtTheLargestInt) {
    // Anything below 0 counts as 0, so -7 becomes 1. INT_MAX stays put, because adding 1 would
    // overflow.
    const std::pair<int, int> table[] = {
        {INT_MIN, 1}, {-7, 1}, {0, 1}, {41, 42}, {INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX}};
    for (const auto& [stored, counted] : table) {
        SCOPED_TRACE(stored);
        store().reset();
        storeValues({{"status.aantalkeergestart", stored}});
        // Loading is left out, as creation does the counting.
        launch(false);
        EXPECT_EQ(store().getIntegerForKey("status.aantalkeergestart"), counted);
    }
}

TEST_F(StatusTest, TotalsStayAtTheLargestIntInsteadOfWrapping) {
    launch();
    for (int level = 1; level <= LevelCatalogue::LEVEL_COUNT; ++level) {
        // The setters accept values far above the limits that loading applies, which is what lets
        // a total reach INT_MAX here.
        status->setHighScoreLevel(level, INT_MAX - level);
        status->setAantalStarsLevel(level, INT_MAX);
    }
    EXPECT_EQ(status->getTotalPoints(), INT_MAX);
    EXPECT_EQ(status->getTotalStars(), INT_MAX);
    // Each of the 90 score calls saved and submitted a total, so those are dropped before the save
    // under test.
    TestJvm::takeJavaCalls();
    logLines.clear();
    status->doSave();
    // Called directly, doSave() logs no setter line first, so index 0 is level 1 with INT_MAX - 1.
    // Adding level 2 would overflow; the total stops at INT_MAX and stays there up to index 89.
    EXPECT_EQ(logLines[0], "doSave New totaalscore " + std::to_string(INT_MAX - 1));
    EXPECT_EQ(logLines[89], "doSave New totaalscore " + std::to_string(INT_MAX));
    EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{submitted(LEADERBOARD_TOTAL_SCORE, INT_MAX)});
}

// Launches of the game against the engine's file-backed store in one data folder.
class StatusFileTest : public StatusTest {
protected:
    void SetUp() override {
        StatusTest::SetUp();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "reken-status-XXXXXX").string();
        // mkdtemp() replaces the XXXXXX in the buffer itself, so pattern holds the real folder
        // name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataFolder = pattern;
    }
    // The base resets the store first, so the folder is removed after the launches are finished
    // with it.
    void TearDown() override {
        StatusTest::TearDown();
        std::filesystem::remove_all(dataFolder);
    }
    Status* launchFromDisk() {
        // Empties the memory first, so that what the launch finds can only come from the files.
        store().reset();
        store().setBackend(std::make_unique<engine::FileSettingsBackend>(dataFolder.string()));
        return launch();
    }
    // Reads through a backend of its own, so it shows what has reached the disk and not what the
    // store holds in memory.
    Values onDisk() const { return engine::FileSettingsBackend(dataFolder.string()).load(); }

    std::filesystem::path dataFolder;
};

TEST_F(StatusFileTest, ProgressAndTheLaunchCountSurviveLaunches) {
    launchFromDisk();
    // Creating the status has already written the count to disk; no save by the test is needed.
    EXPECT_EQ(onDisk().at("status.aantalkeergestart"), 1);
    EXPECT_EQ(status->getUnlockLevel(), 1);
    EXPECT_EQ(status->getTotalPoints(), 0);
    status->setHighScoreLevel(1, 25);
    status->setHighScoreLevel(90, 33);
    // Stars alone are not written; the unlock below saves them along with the rest.
    status->setAantalStarsLevel(90, 2);
    EXPECT_TRUE(status->setUnlockLevel(2));
    status->setStartLevel(2);

    launchFromDisk();
    // The start level was set to 2 before, but it is not stored and begins at 0 in each launch.
    EXPECT_EQ(status->getStartLevel(), 0);
    // Saving straight after loading must write back the same progress, which the third launch
    // confirms.
    status->doSave();

    launchFromDisk();
    const Values stored = onDisk();
    EXPECT_EQ(stored.at("status.aantalkeergestart"), 3);
    EXPECT_EQ(stored.at("highscore0"), 25);
    EXPECT_EQ(stored.at("highscore89"), 33);
    EXPECT_EQ(stored.at("starsperlevel89"), 2);
    EXPECT_EQ(stored.at("unlocklevel"), 2);
    // Level 90 is stored under suffix 89; a key with 90 would mean the numbering had shifted by
    // one.
    EXPECT_EQ(stored.count("highscore90"), 0u);
    EXPECT_EQ(status->getHighScoreLevel(1), 25);
    EXPECT_EQ(status->getHighScoreLevel(90), 33);
    EXPECT_EQ(status->getAantalStarsLevel(90), 2);
    EXPECT_EQ(status->getUnlockLevel(), 2);
    EXPECT_EQ(status->getStartLevel(), 0);
}

TEST_F(StatusFileTest, AFileWithEveryStarCountAtTheLargestIntShowsFullStars) {
    // A file with a valid checksum, as a corrupted but resealed file would be.
    Values stored = {{"status.aantalkeergestart", 2}, {"unlocklevel", 90}};
    for (int i = 0; i < LevelCatalogue::LEVEL_COUNT; ++i) {
        stored["highscore" + std::to_string(i)] = 0;
        stored["starsperlevel" + std::to_string(i)] = INT_MAX;
    }
    // Written by the backend itself, so the launch accepts the file and only the star values are
    // out of range.
    ASSERT_TRUE(engine::FileSettingsBackend(dataFolder.string()).save(stored));

    launchFromDisk();
    // 90 levels with the largest count of 3 each; the raw values would have run the total up to
    // INT_MAX.
    EXPECT_EQ(status->getTotalStars(), 270);
    EXPECT_EQ(status->getAantalStarsLevel(1), 3);
    EXPECT_EQ(status->getAantalStarsLevel(90), 3);
    EXPECT_EQ(status->getUnlockLevel(), 90);
    status->doSave();
    // The save has replaced the stored INT_MAX with the limited value, here for level 46.
    EXPECT_EQ(onDisk().at("starsperlevel45"), 3);
    EXPECT_EQ(onDisk().at("status.aantalkeergestart"), 3);
}

} // namespace
