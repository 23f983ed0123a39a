/*
 * Checks the score and level display during play, frame by frame. start launches the game, opens a
 * level and keeps the display and its score label for the test, so it comes before anything that
 * uses them. The tests then add points or set a level on the display directly, advance the clock
 * and compare the label texts with the expected ones. The sum changes at once while the shown
 * score follows it, and framesShown and counting describe that climb as two lists of equal length.
 */
#include "PlayHelpers.h"

#include "engine/scene/BitmapFont.h"

namespace {

const engine::Vec2 SCORE_PLACE{230, 457};
const engine::Vec2 LEVEL_PLACE{57, 457};

// The display's label in a font standing at a place.
engine::BitmapFontLabel* labelOf(const engine::Node* display, const char* font,
                                 engine::Vec2 place) {
    for (engine::Node* child : display->getChildren()) {
        auto* label = dynamic_cast<engine::BitmapFontLabel*>(child);
        if (label != nullptr && label->getFont()->getName() == font &&
            label->getPosition() == place) {
            return label;
        }
    }
    return nullptr;
}

class ScoreDisplayTest : public PlayFixture {
protected:
    void start(const char* language, int level) {
        launch(language);
        startLevel(level);
        display = scoreDisplay();
        ASSERT_NE(display, nullptr);
        scoreText = labelOf(display, "ravie35.fnt", SCORE_PLACE);
        ASSERT_NE(scoreText, nullptr);
    }
    // The shown score after each of the next frames.
    std::vector<std::string> framesShown(int frames) {
        std::vector<std::string> shown;
        for (int i = 0; i < frames; ++i) {
            // The frame passes before the label is read, so the first entry is the score after one
            // frame and not the one shown before.
            advance(1);
            shown.push_back(scoreText->getString());
        }
        return shown;
    }
    // Climbs by one from the first value and then holds the last: counting(1, 30, 35) is 1 to 30
    // followed by five more times 30.
    static std::vector<std::string> counting(int from, int to, int frames) {
        std::vector<std::string> out;
        for (int value = from; static_cast<int>(out.size()) < frames;
             value = value < to ? value + 1 : to) {
            out.push_back(std::to_string(value));
        }
        return out;
    }

    // Both point at nodes of the running scene and are found anew by each start, as a test may
    // launch more than once.
    RekenScoreLayer* display = nullptr;
    engine::BitmapFontLabel* scoreText = nullptr;
};

TEST_F(ScoreDisplayTest, ShownScoreCountsUpOnePointAFrame) {
    start("en", 1);
    EXPECT_EQ(scoreText->getString(), "0");
    display->doGescoord(0);
    EXPECT_EQ(framesShown(3), counting(0, 0, 3)) << "no points, nothing to count";
    display->doGescoord(30);
    EXPECT_EQ(display->getHuidigeScore(), 30) << "the sum is there at once";
    EXPECT_EQ(framesShown(35), counting(1, 30, 35));
}

// Ten frames show 1 to 10, the sum then rises to 55, and the next 50 frames show 11 to 55 and hold
// 55 five times. Joined, they make one unbroken climb of 60 frames.
TEST_F(ScoreDisplayTest, PointsArrivingWhileCountingExtendTheClimb) {
    start("en", 1);
    display->doGescoord(30);
    std::vector<std::string> shown = framesShown(10);
    display->doGescoord(25);
    EXPECT_EQ(display->getHuidigeScore(), 55);
    EXPECT_EQ(display->getGetoondeScore(), 10);
    const std::vector<std::string> rest = framesShown(50);
    shown.insert(shown.end(), rest.begin(), rest.end());
    EXPECT_EQ(shown, counting(1, 55, 60));
}

TEST_F(ScoreDisplayTest, RightAnswersReachTheDisplay) {
    start("en", 1);
    answer(true);
    answer(true);
    const std::int64_t sum = display->getHuidigeScore();
    EXPECT_EQ(sum, 29 + 30) << "the first exercise's clock ran through its entering frame";
    // A sum of 59 takes 59 frames to count, so 80 leave the label at rest.
    framesShown(80);
    EXPECT_EQ(scoreText->getString(), std::to_string(sum));
}

// The level is shown at once; a banner with it wobbles over it and shrinks away.
TEST_F(ScoreDisplayTest, SetLevelOnceWithBannerByLanguage) {
    const struct {
        const char* language;
        const char* banner;
    } cases[] = {{"en", "Level: 4"}, {"nl", "Level: 4"}, {"es", "Nivel: 4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        start(c.language, 4);
        EXPECT_EQ(display->getLevel(), 4);
        engine::BitmapFontLabel* number = labelOf(display, "ravie35.fnt", LEVEL_PLACE);
        engine::BitmapFontLabel* banner = labelOf(display, "ravie70.fnt", LEVEL_PLACE);
        ASSERT_NE(number, nullptr);
        ASSERT_NE(banner, nullptr) << "the banner is placed on the level number";
        EXPECT_EQ(number->getString(), "4");
        EXPECT_EQ(banner->getString(), c.banner);
        // The wobble and the shrinking count as one running action, so a restarted banner beside
        // the first would show up as a second one.
        EXPECT_EQ(banner->getNumberOfRunningActions(), 1u);
        advance(30);
        const float scale = banner->getScale();
        display->setLevel(4);
        EXPECT_EQ(banner->getNumberOfRunningActions(), 1u) << "the same level again does nothing";
        // No frame has passed since the scale was read, so a difference could only come from
        // setLevel.
        EXPECT_EQ(banner->getScale(), scale);
        advance(100); // the banner's 2.1 s are over after 127 frames in all
        EXPECT_EQ(banner->getNumberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(banner->getScale(), 0.001f);
        EXPECT_EQ(number->getString(), "4");
    }
}

TEST_F(ScoreDisplayTest, ANewLevelIsWrittenWhenItsBannerIsDone) {
    start("en", 4);
    // Lets the first level's banner end, so that the wait below belongs to level 6 alone.
    advance(127);
    display->setLevel(6);
    engine::BitmapFontLabel* number = labelOf(display, "ravie35.fnt", LEVEL_PLACE);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), "4") << "only a display without a level is written at once";
    // The banner lasts 127 frames: after 120 the old number still stands, and 7 more complete it.
    advance(120);
    EXPECT_EQ(number->getString(), "4");
    advance(7);
    EXPECT_EQ(number->getString(), "6");
}

} // namespace
