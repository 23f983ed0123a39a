#include "PlayHelpers.h"

#include <sstream>
#include <tuple>

#include "engine/scene/BitmapFont.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"

namespace {

constexpr int TAG_TIMER = 2000;
// A child's fingertip needs at least this much, in design points.
constexpr float FINGER = 44;
const engine::Rect SCREEN{0, 0, 320, 480};

engine::Rect worldBox(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
}

// Boxes that only share an edge do not overlap.
bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

std::string describe(const engine::Rect& r) {
    std::ostringstream out;
    out << "x " << r.getMinX() << ".." << r.getMaxX() << ", y " << r.getMinY() << ".."
        << r.getMaxY();
    return out.str();
}

::testing::AssertionResult clearOf(const engine::Rect& exit, const engine::Rect& other,
                                   const std::string& what) {
    if (!overlaps(exit, other)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the exit button (" << describe(exit) << ") overlaps "
                                         << what << " (" << describe(other) << ")";
}

// The display's level banner is its only label in the large font.
const engine::Node* levelBanner(const engine::Node* display) {
    for (engine::Node* child : display->getChildren()) {
        auto* label = dynamic_cast<engine::BitmapFontLabel*>(child);
        if (label != nullptr && label->getFont()->getName() == "ravie70.fnt") {
            return label;
        }
    }
    return nullptr;
}

struct Frame {
    engine::Size size;
    float contentScale;
};

class ExitButtonLayoutTest : public PlayFixture,
                             public ::testing::WithParamInterface<std::tuple<Frame, int>> {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        const Frame frame = std::get<0>(GetParam());
        launch(language, frame.size);
        ASSERT_FLOAT_EQ(engine::SceneManager::getInstance().getContentScaleFactor(),
                        frame.contentScale);
        startLevel(std::get<1>(GetParam()));
        ASSERT_NE(play(), nullptr);
        exit = exitButton(play());
        ASSERT_NE(exit, nullptr);
        exitBox = worldBox(exit);
    }

    // "Level: %d" is wider than the Spanish "Nivel: %d".
    std::string language = "en";
    const engine::ImageMenuItem* exit = nullptr;
    engine::Rect exitBox;
};

TEST_P(ExitButtonLayoutTest, IsFingerSizedAndOnScreen) {
    EXPECT_GE(exitBox.size.width, FINGER) << describe(exitBox);
    EXPECT_GE(exitBox.size.height, FINGER) << describe(exitBox);
    EXPECT_TRUE(SCREEN.containsPoint(exitBox.origin) &&
                SCREEN.containsPoint({exitBox.getMaxX(), exitBox.getMaxY()}))
        << describe(exitBox);
}

// The banner grows and wobbles over the level number before it shrinks away: every frame of
// that counts.
TEST_P(ExitButtonLayoutTest, KeepsClearOfTheScoreDisplayBannerKeypadAndLabels) {
    const engine::Node* banner = levelBanner(scoreDisplay());
    ASSERT_NE(banner, nullptr);
    for (int frame = 0; frame < 150; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        ASSERT_TRUE(clearOf(exitBox, worldBox(banner), "the level banner"));
        advance(1);
    }
    for (const engine::Node* part : scoreDisplay()->getChildren()) {
        if (part != banner) {
            EXPECT_TRUE(clearOf(exitBox, worldBox(part), "the score display"));
        }
    }
    // Springing back, the keypad overshoots far up for a moment; at rest it keeps clear.
    waitForKeypad();
    for (const engine::Node* part : keypad()->getChildren()) {
        EXPECT_TRUE(clearOf(exitBox, worldBox(part), "the keypad"));
    }
    for (const engine::Node* child : play()->getChildren()) {
        if (dynamic_cast<const engine::BitmapFontLabel*>(child) != nullptr && child->isVisible()) {
            EXPECT_TRUE(clearOf(exitBox, worldBox(child), "label " + textOf(child)));
        }
    }
}

// The timer's right edge stays put and its width follows the digits: every text of an hour.
TEST_P(ExitButtonLayoutTest, KeepsClearOfTheTimerWhateverItShows) {
    advance(1);
    const engine::Node* timer = play()->getChildByTag(TAG_TIMER);
    ASSERT_NE(timer, nullptr);
    float widest = 0;
    for (int second = 0; second < 3600; ++second) {
        tick(1.0f);
        const engine::Rect box = worldBox(timer);
        widest = std::max(widest, box.size.width);
        ASSERT_TRUE(clearOf(exitBox, box, "the timer showing " + textOf(timer)));
    }
    EXPECT_GT(widest, 30.0f) << "the timer showed its texts";
}

// A tap anywhere on the button, even near its corners, leaves the level for the results.
TEST_P(ExitButtonLayoutTest, TapOnItLeavesTheLevel) {
    const float inset = 2;
    const engine::Vec2 corners[] = {
        {exitBox.getMinX() + inset, exitBox.getMinY() + inset},
        {exitBox.getMaxX() - inset, exitBox.getMaxY() - inset},
        {exitBox.getMinX() + inset, exitBox.getMaxY() - inset},
        {exitBox.getMaxX() - inset, exitBox.getMinY() + inset},
    };
    for (const engine::Vec2 corner : corners) {
        SCOPED_TRACE(testing::Message() << "at (" << corner.x << ", " << corner.y << ")");
        startLevel(std::get<1>(GetParam()));
        engine::AudioEngine::getInstance().clearEvents();
        tap(corner);
        EXPECT_EQ(countAudio(engine::AudioEvent::Kind::PlayEffect, "button_push.mp3"), 1);
        settle();
        EXPECT_NE(results(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FramesAndAnswerModes, ExitButtonLayoutTest,
    // A frame 480 pixels high already takes the large pictures; the small ones need a lower one.
    ::testing::Combine(::testing::Values(Frame{{640, 960}, 2}, Frame{{320, 480}, 2},
                                         Frame{{240, 360}, 1}),
                       ::testing::Values(89, 90)),
    [](const ::testing::TestParamInfo<ExitButtonLayoutTest::ParamType>& info) {
        const Frame frame = std::get<0>(info.param);
        const int level = std::get<1>(info.param);
        return std::string(frame.contentScale > 1 ? "hd_" : "sd_") +
               std::to_string(static_cast<int>(frame.size.height)) +
               (level % 2 == 0 ? "_keypad_level_" : "_button_level_") + std::to_string(level);
    });

} // namespace
