/*
 * Starts the game with a recording of its service calls and checks who receives them: the services
 * handed over at a start get the calls until the teardown, and no later call reaches them. Each
 * test holds the call list through a shared pointer, so it can still be read after the recorder is
 * gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/GameServiceIds.h"
#include "game/GameServices.h"
#include "host/GameStartup.h"
#include "tests/support/RecordingGameServices.h"

namespace {

using Calls = RecordingGameServices::Calls;

const std::string TITLE_ACHIEVEMENT =
    std::string("unlockAchievement(") + ACHIEVEMENT_TITLE_SCREEN + ")";

// With a null list the config keeps no services at all, as with a host that offers none.
engine::Application* startWith(std::shared_ptr<Calls> calls) {
    StartupConfig config;
    config.assetsRoot = REKEN_ASSETS_DIR;
    if (calls) {
        config.gameServices = std::make_unique<RecordingGameServices>(calls);
    }
    std::string error;
    engine::Application* app = GameStartup::start(std::move(config), error);
    EXPECT_NE(app, nullptr) << error;
    return app;
}

class GameServicesStartupTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so no game is left for the next test.
    void TearDown() override { GameStartup::tearDown(); }
};

} // namespace

TEST_F(GameServicesStartupTest, TheGameCallsTheServicesItsHostChoseAtStart) {
    auto calls = std::make_shared<Calls>();
    startWith(calls);
    EXPECT_EQ(*calls, Calls{TITLE_ACHIEVEMENT}) << "the title reports its achievement at launch";
    // Called from outside the game, to show that current() is the very recorder that was passed
    // in.
    GameServices::current().submitScore(LEADERBOARD_LEVEL, 4);
    EXPECT_EQ(calls->back(), std::string("submitScore(") + LEADERBOARD_LEVEL + ",4)");
}

TEST_F(GameServicesStartupTest, NoServicesOutliveTheStartThatChoseThem) {
    auto first = std::make_shared<Calls>();
    startWith(first);
    GameStartup::tearDown();
    // Nothing runs now, yet the call must be harmless and stay out of the old list.
    GameServices::current().signIn();
    EXPECT_EQ(*first, Calls{TITLE_ACHIEVEMENT}) << "torn down: calls go to the silent default";

    startWith(nullptr); // a host that chose none
    GameServices::current().showLeaderboards();
    EXPECT_EQ(*first, Calls{TITLE_ACHIEVEMENT}) << "a later start without services is silent";

    auto second = std::make_shared<Calls>();
    startWith(second);
    EXPECT_EQ(*second, Calls{TITLE_ACHIEVEMENT});
    // The second start reports the title again, but only to its own list.
    EXPECT_EQ(*first, Calls{TITLE_ACHIEVEMENT});
}
