// The local game services: achievements with their first day and the best scores with theirs,
// kept in the child's folder, and the family board over every child of a data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/services/WallClock.h"
#include "game/GameServiceIds.h"
#include "game/GameServices.h"
#include "host/Children.h"
#include "host/LocalGameServices.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t DAY_MILLIS = 24LL * 3600 * 1000;
// Midnight UTC at the start of 25 December 2025, in milliseconds since 1970.
constexpr std::int64_t CHRISTMAS_2025_UTC = 1766620800000;

class LocalGameServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "/services-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        setDay(0);
    }
    void TearDown() override {
        // The clock and the installed services are shared by the whole process, so both are reset
        // to keep this test's time and hooks out of the next one.
        engine::WallClock::getInstance().setSource({});
        GameServices::install(nullptr);
        fs::remove_all(dir);
    }
    // Christmas 2025 plus some days, at 23:30 UTC: already the next day at UTC+1.
    void setDay(int days, int utcOffsetMinutes = 0) {
        // The moment is computed once and captured by value, so the clock stands still until the
        // next setDay call.
        const std::int64_t at = CHRISTMAS_2025_UTC + days * DAY_MILLIS + 23 * 3600000LL + 1800000;
        engine::WallClock::getInstance().setSource([at, utcOffsetMinutes] {
            return engine::WallTime{at, utcOffsetMinutes};
        });
    }
    // Gives 0 for a listed achievement that is still locked and -1 for an id that is not in the
    // list, so the two cannot be confused.
    static int dayOf(const LocalGameServices& services, const std::string& id) {
        for (const auto& achievement : services.achievements()) {
            if (achievement.id == id) {
                return achievement.unlockedDay;
            }
        }
        return -1;
    }

    std::string dir;
};

TEST_F(LocalGameServicesTest, AchievementsKeepTheDayTheyWereFirstUnlocked) {
    {
        LocalGameServices services(dir);
        services.unlockAchievement(ACHIEVEMENT_TITLE_SCREEN);
        setDay(2);
        services.unlockAchievement(ACHIEVEMENT_TITLE_SCREEN);
        services.unlockAchievement(ACHIEVEMENT_LEVEL_3);
        // Three days on at 23:30 UTC is 28 December, and 60 minutes more makes it 00:30 on the
        // 29th.
        setDay(3, 60);
        services.unlockAchievement(ACHIEVEMENT_LEVEL_5);
        services.unlockAchievement("id=with\nline break"); // would break the file: not kept
    }
    // A second object on the same folder sees only what reached the disk, so the checks below
    // cover saving and loading too.
    const LocalGameServices again(dir);
    const auto list = again.achievements();
    // The list also holds the locked achievements, in a fixed order, and the refused id has not
    // added an eighth.
    ASSERT_EQ(list.size(), 7u);
    const std::vector<std::string> order = {
        ACHIEVEMENT_TITLE_SCREEN, ACHIEVEMENT_FIRST_START, ACHIEVEMENT_LEVEL_3, ACHIEVEMENT_LEVEL_5,
        ACHIEVEMENT_LEVEL_7,      ACHIEVEMENT_LEVEL_12,    ACHIEVEMENT_LEVEL_13};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(list[i].id, order[i]);
    }
    // The second unlock two days later did not move the first day.
    EXPECT_EQ(dayOf(again, ACHIEVEMENT_TITLE_SCREEN), 20251225);
    EXPECT_EQ(dayOf(again, ACHIEVEMENT_FIRST_START), 0);
    EXPECT_EQ(dayOf(again, ACHIEVEMENT_LEVEL_3), 20251227);
    EXPECT_EQ(dayOf(again, ACHIEVEMENT_LEVEL_5), 20251229); // local date at UTC+1
}

TEST_F(LocalGameServicesTest, EachLeaderboardKeepsItsBestScoreAndTheDayItWasReached) {
    {
        LocalGameServices services(dir);
        services.submitScore(LEADERBOARD_LEVEL, 2);
        services.submitScore(LEADERBOARD_TOTAL_SCORE, 290);
        setDay(1);
        services.submitScore(LEADERBOARD_LEVEL, 3);
        services.submitScore(LEADERBOARD_TOTAL_SCORE, 250); // lower: the best stays
        setDay(4);
        services.submitScore(LEADERBOARD_LEVEL, 3); // equal: its first day stays
        services.submitScore(LEADERBOARD_TOTAL_SCORE, 5000000000L);
    }
    const LocalGameServices again(dir);
    EXPECT_EQ(again.best(LEADERBOARD_LEVEL).value, 3);
    EXPECT_EQ(again.best(LEADERBOARD_LEVEL).day, 20251226);
    // 5000000000 does not fit in 32 bits and is held at the largest signed value, 2147483647.
    EXPECT_EQ(again.best(LEADERBOARD_TOTAL_SCORE).value, 2147483647);
    EXPECT_EQ(again.best(LEADERBOARD_TOTAL_SCORE).day, 20251229);
    EXPECT_EQ(again.best("unknown").value, 0);
}

TEST_F(LocalGameServicesTest, ADamagedFileIsKeptAsideAndAFreshOneStarts) {
    std::ofstream(dir + "/" + LocalGameServices::FILE_NAME) << "achievement.x=1\n#checksum=0\n";
    // Loading the damaged file does not fail: the services start with everything locked, and the
    // old content is found under the name with .damaged-1 after the next unlock.
    LocalGameServices services(dir);
    EXPECT_EQ(dayOf(services, ACHIEVEMENT_TITLE_SCREEN), 0);
    services.unlockAchievement(ACHIEVEMENT_TITLE_SCREEN);
    EXPECT_TRUE(fs::exists(dir + "/" + LocalGameServices::FILE_NAME + ".damaged-1"));
    // Reading through a new object shows that the fresh file is valid again.
    EXPECT_EQ(dayOf(LocalGameServices(dir), ACHIEVEMENT_TITLE_SCREEN), 20251225);
}

TEST_F(LocalGameServicesTest, SignInAndThePanelsGoToTheHooksTheHostConnects) {
    auto owned = std::make_unique<LocalGameServices>(dir);
    // The reference is taken before the move, because owned is empty afterwards. It stays usable
    // while the services are installed.
    LocalGameServices& services = *owned;
    std::vector<std::string> calls;
    GameServices::install(std::move(owned));
    GameServices::current().signIn(); // no hooks yet: nothing happens
    services.setSignInHook([&] { calls.push_back("sign in"); });
    services.setShowAchievementsHook([&] { calls.push_back("achievements"); });
    services.setShowLeaderboardsHook([&] { calls.push_back("leaderboards"); });
    GameServices::current().signIn();
    GameServices::current().showAchievements();
    GameServices::current().showLeaderboards();
    EXPECT_EQ(calls, (std::vector<std::string>{"sign in", "achievements", "leaderboards"}));
}

TEST_F(LocalGameServicesTest, TheFamilyBoardHasEveryChildBestFirst) {
    // One child with no name yet: that child's own best.
    LocalGameServices(dir).submitScore(LEADERBOARD_LEVEL, 4);
    // Before any child has a name, the scores lie directly in the data folder and the board shows
    // them as one row with an empty name.
    auto board = LocalGameServices::familyBoard(dir);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].child, "");
    EXPECT_EQ(board[0].level.value, 4);

    Children children(dir);
    std::string error;
    ASSERT_TRUE(children.load(error));
    // Anna is added first and takes over the files of the nameless child, which is how she gets
    // level 4 without a score of her own below.
    for (const char* name : {"Anna", "Bram", "Zoë"}) {
        ASSERT_EQ(children.add(name, error), Children::Outcome::Done) << error;
    }
    // A failed ASSERT leaves only this lambda, not the test. The services object ends with each
    // call, so the board is built from what was saved in each child's folder.
    const auto scores = [&](const std::string& name, int level, int total) {
        std::string folder;
        ASSERT_TRUE(children.folderToPlay(name, folder, error));
        LocalGameServices services(folder);
        services.submitScore(LEADERBOARD_LEVEL, level);
        services.submitScore(LEADERBOARD_TOTAL_SCORE, total);
    };
    // Both reach level 9, so the total decides: 2600 puts Zoë above Bram with 2400, although Bram
    // was added and scored first.
    scores("Bram", 9, 2400);
    scores("Zoë", 9, 2600);
    board = LocalGameServices::familyBoard(dir);
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0].child, "Zoë");
    EXPECT_EQ(board[1].child, "Bram");
    EXPECT_EQ(board[1].total.value, 2400);
    EXPECT_EQ(board[1].total.day, 20251225);
    EXPECT_EQ(board[2].child, "Anna"); // moved with her files
    EXPECT_EQ(board[2].level.value, 4);
    // Anna has no total score yet; she still gets a row, with 0.
    EXPECT_EQ(board[2].total.value, 0);
}

} // namespace
