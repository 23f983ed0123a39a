// The level selection of the real game, drawn by the GL renderer, may take at most 20 draw calls
// a frame: at rest and while a page slides in, on a fresh install and with every level played.
// Measured with the texture atlas: 4 in every one of these cases (the renderer without the atlas
// needed 281 on a fresh install and 820 with every level played). render_bench reports the same
// count with the frame times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/RealGame.h"
#include "engine/services/TextureCache.h"
#include "game/LevelCatalogue.h"
#include "game/RekenSelectLevel.h"
#include "game/Status.h"
#include "offscreen/OffscreenGL.h"

namespace {

constexpr int DRAW_CALL_BUDGET = 20;
constexpr engine::Vec2 NEXT_PAGE_ARROW = RekenSelectLevel::NEXT_PAGE_POSITION;
// Nine tiles of the page on show give more than this many quads on their own.
constexpr int AT_LEAST_QUADS = 45;

class LevelSelectionDrawCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!gl.init(640, 960, error)) {
            if (gl.failedForLackOfContext()) {
                GTEST_SKIP() << "no GL here: " << error;
            }
            FAIL() << error;
        }
    }

    void TearDown() override {
        game.quit();
        engine::TextureCache::getInstance().removeAllTextures();
    }

    int drawCalls() {
        gl.renderRunningScene();
        return gl.getRenderer().getDrawCallCount();
    }

    OffscreenGL gl;
    RealGame game;
};

TEST_F(LevelSelectionDrawCallsTest, StaysWithinTheBudgetAtRestAndWhilePaging) {
    struct Case {
        const char* name;
        bool everyLevelPlayed; // all unlocked, three pulsing stars and a high score each
    };
    for (const Case& c : {Case{"fresh install", false}, Case{"every level played", true}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        ASSERT_TRUE(game.launch(error)) << error;
        if (c.everyLevelPlayed) {
            for (int level = 1; level <= LevelCatalogue::LEVEL_COUNT; ++level) {
                game.status()->setAantalStarsLevel(level, 3);
                game.status()->setHighScoreLevel(level, 200 + level);
            }
            game.status()->setUnlockLevel(LevelCatalogue::LEVEL_COUNT);
        }
        game.openLevelSelection();
        ASSERT_TRUE(game.isShowing("RekenSelectLevel"));

        const int atRest = drawCalls();
        EXPECT_LE(atRest, DRAW_CALL_BUDGET);
        EXPECT_GT(atRest, 0);
        EXPECT_GE(gl.getRenderer().getDrawnQuadCount(), AT_LEAST_QUADS);

        // Page 1 leaves, page 2 waits and comes in: two pages of tiles on screen at times.
        game.tap(NEXT_PAGE_ARROW);
        int mostWhilePaging = 0;
        for (int frame = 0; frame < 80; ++frame) {
            game.advance(1);
            mostWhilePaging = std::max(mostWhilePaging, drawCalls());
        }
        EXPECT_LE(mostWhilePaging, DRAW_CALL_BUDGET);
        std::printf("level selection, %s: %d draw calls at rest, at most %d while paging\n", c.name,
                    atRest, mostWhilePaging);
        RecordProperty(std::string(c.everyLevelPlayed ? "played" : "fresh") + "_draw_calls",
                       std::max(atRest, mostWhilePaging));
    }
}

} // namespace
