/*
 * Presses the keys of a typing level's keypad and checks its display, the entry it holds and the
 * numbers it hands to a recording delegate. The fixture launches the game, starts level 2 and
 * waits for the keypad before it swaps in the recorder, so a test begins with a keypad at rest.
 * Timing checks step the game with advance, counted in frames of one sixtieth of a second.
 */
#include "PlayHelpers.h"

#include "engine/core/TouchDispatcher.h"

namespace {

constexpr int OK = RekenKeyLayer::KEY_OK;
constexpr int CANCEL = RekenKeyLayer::KEY_CANCEL;

// The keypad of a typing level, at rest, handing its numbers to a recorder.
class KeypadTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        launch("en");
        startLevel(2);
        waitForKeypad();
        pad = keypad();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null pad.
        ASSERT_NE(pad, nullptr);
        pad->setDelegate(&recorder);
    }

    // Takes the first bitmap label among the direct children; the fallback text makes a missing
    // label fail as a readable mismatch.
    std::string display() const {
        for (engine::Node* child : pad->getChildren()) {
            if (dynamic_cast<engine::BitmapFontLabel*>(child) != nullptr) {
                return textOf(child);
            }
        }
        return "<no display>";
    }
    const engine::Node* okKey() const {
        return pad->getChildByTag(RekenKeyLayer::TAG_FIRST_KEY + OK);
    }

    RekenKeyLayer* pad = nullptr;
    RecordingDelegate recorder;
};

TEST_F(KeypadTest, KeySequences) {
    EXPECT_EQ(display(), "_") << "shown once the keypad runs";
    const struct {
        std::vector<int> keys;
        const char* shown;
        std::vector<int> handedOver;
    } cases[] = {
        {{1, 2, 3, 4}, "1234", {}},
        {{1, 2, 3, 4, 5}, "5", {}},     // above 1000 the next key starts over
        {{1, 0, 0, 0, 5}, "10005", {}}, // 1000 itself is not above 1000
        {{1, 0, 0, 0, 5, 6}, "6", {}},
        {{1, 2, 3, 4, OK}, "_", {0}}, // above 1000, OK hands over 0
        {{1, 0, 0, 0, OK}, "_", {1000}},
        {{4, 2, CANCEL}, "_", {}},
        {{4, 2, CANCEL, OK}, "_", {0}},
        {{OK}, "_", {0}},  // nothing typed still hands over 0
        {{0, 7}, "7", {}}, // a leading 0 is absorbed
        {{0, 7, OK}, "_", {7}},
        {{9, OK, 3, OK}, "_", {9, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        // Rows share one keypad: without this, the 5 left by the second row would stand before the
        // 1 of the third.
        pressKey(CANCEL);
        recorder.received.clear();
        pressKeys(c.keys);
        EXPECT_EQ(display(), c.shown);
        EXPECT_EQ(recorder.received, c.handedOver);
    }
}

TEST_F(KeypadTest, TouchOutsideTheKeysIsNotClaimedButWakesTheOkPulse) {
    advance(250); // the empty entry lets the pulse time grow past 4 s without a pulse
    EXPECT_EQ(okKey()->getNumberOfRunningActions(), 0u);
    ASSERT_TRUE(pad->isGetalLeeg());
    clearLog();
    touchDown({20, 20});
    EXPECT_EQ(engine::TouchDispatcher::getInstance().getTrackedTouchCount(), 0u)
        << "nobody claims it";
    EXPECT_TRUE(logged("KeyLayer TouchedBegan"));
    EXPECT_FALSE(logged("doKey"));
    // The touch ends the empty state although no digit was typed, which is what lets the pulse
    // start.
    EXPECT_FALSE(pad->isGetalLeeg());
    EXPECT_EQ(display(), "_") << "the display is not redrawn";
    touchUp({20, 20});
    EXPECT_EQ(okKey()->getNumberOfRunningActions(), 0u);
    advance(1);
    EXPECT_EQ(okKey()->getNumberOfRunningActions(), 1u) << "OK pulses on the next frame";
    EXPECT_FLOAT_EQ(okKey()->getScale(), 1.0f + 0.3f / 6)
        << "one sixtieth into the 0.1 s grow to 1.3";
    advance(12);
    EXPECT_EQ(okKey()->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(okKey()->getScale(), 1.0f);
    // This makes 238 frames since the pulse began, about 3.97 s; the 5 frames below bring it to
    // 243, or 4.05 s.
    advance(226);
    EXPECT_EQ(okKey()->getNumberOfRunningActions(), 0u)
        << "the next pulse comes 4 s after the last";
    advance(5);
    EXPECT_EQ(okKey()->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(recorder.received.empty());
}

TEST_F(KeypadTest, ParkedKeypadPressesNothing) {
    pad->doHideKeyboard();
    EXPECT_EQ(pad->getPosition(), (engine::Vec2{0, -480}));
    clearLog();
    for (int key = 0; key <= CANCEL; ++key) {
        pressKey(key);
    }
    // OK comes last, so a digit that had slipped in would be handed over and show in the recorder.
    pressKey(OK);
    EXPECT_FALSE(logged("doKey"));
    EXPECT_TRUE(recorder.received.empty());
    EXPECT_EQ(pad->getGetal(), 0);
    EXPECT_EQ(display(), "_");
}

TEST_F(KeypadTest, HidingDuringTheSlideLetsTheSlideEndShown) {
    pad->doHideShowKeyboard();
    advance(5);
    EXPECT_LT(pad->getPosition().y, 0.0f) << "sliding down";
    pad->doHideKeyboard();
    EXPECT_EQ(pad->getPosition(), (engine::Vec2{0, -480}));
    EXPECT_EQ(pad->getNumberOfRunningActions(), 1u) << "the slide is not stopped";
    // The slide sets the position until it ends, so it overrides the jump to -480 and finishes at
    // 0.
    advance(40);
    EXPECT_EQ(pad->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(pad->getPosition(), (engine::Vec2{0, 0}));
    pressKeys({8, OK});
    EXPECT_EQ(recorder.received, std::vector<int>{8}) << "the keys work where they are drawn again";
}

} // namespace
