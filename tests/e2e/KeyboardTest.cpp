// The keyboard on every screen: keys press the game's own buttons, as taps do.
#include "PlayHelpers.h"

#include "engine/base/Array.h"
#include "engine/core/KeyDispatcher.h"
#include "engine/scene/FocusFrame.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "game/RekenIntro.h"
#include "game/RekenSelectLevel.h"
#include "game/Status.h"

namespace {

class KeyboardTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        launch("en");
    }
    void TearDown() override {
        // The dispatcher is shared by the whole process, so a key left down by a test that stopped
        // halfway must not carry over into the next one.
        keyboard.cancel();
        PlayFixture::TearDown();
    }

    // A key down and up, one frame apart, as the scripts press it.
    bool key(const std::string& name) {
        // The result is that of the key going down: whether anything on the screen took it.
        // Buttons fire only when the key comes up, and no frame runs after that.
        const bool acted = keyboard.keyDown(name);
        advance(1);
        keyboard.keyUp(name);
        return acted;
    }
    void keys(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            key(name);
        }
    }

    // Takes the first label directly under the keypad as its display. The fallback text makes a
    // missing display readable in the failure message.
    std::string keypadDisplay() const {
        for (engine::Node* child : keypad()->getChildren()) {
            if (dynamic_cast<engine::BitmapFontLabel*>(child) != nullptr) {
                return textOf(child);
            }
        }
        return "<no display>";
    }
    // Counts from 0, so the key 2 belongs to index 1.
    engine::MenuItem* answerButton(int index) const {
        return itemAt(play(), CHOICE_BUTTONS[index]);
    }
    // Searches the whole tree below the node, depth first. The place is compared exactly and
    // within the item's own parent, so the item must be at rest; null when nothing matches.
    static engine::MenuItem* itemAt(const engine::Node* node, engine::Vec2 place) {
        for (engine::Node* child : node->getChildren()) {
            if (auto* item = dynamic_cast<engine::MenuItem*>(child);
                item != nullptr && item->getPosition() == place) {
                return item;
            }
            if (engine::MenuItem* found = itemAt(child, place)) {
                return found;
            }
        }
        return nullptr;
    }
    static const engine::FocusFrame* findHighlight() {
        return engine::FocusFrame::find(engine::SceneManager::getInstance().getRunningScene());
    }
    // Null both when there is no frame and when it is hidden; use findHighlight() to tell these
    // apart.
    static const engine::Node* highlightTarget() {
        const engine::FocusFrame* highlight = findHighlight();
        return highlight != nullptr && highlight->isShowing() ? highlight->getTarget() : nullptr;
    }

    RekenSelectLevel* selection() const {
        return dynamic_cast<RekenSelectLevel*>(layer("RekenSelectLevel"));
    }
    // Levels count from 1 and the array from 0. The level selection must be open.
    engine::Node* tileOf(int level) const {
        return static_cast<engine::Node*>(
            selection()->getLevelsArray()->objectAtIndex(static_cast<size_t>(level - 1)));
    }
    void openLevelSelection(int unlocked, int lastPlayed) {
        // Both levels are set before the scene is made, so that it opens with them.
        status()->setUnlockLevel(unlocked);
        status()->setStartLevel(lastPlayed);
        engine::SceneManager::getInstance().replaceScene(RekenSelectLevel::scene());
        advance(1);
        advanceSeconds(1.2f); // the tiles and arrows come to rest
        ASSERT_NE(selection(), nullptr);
    }

    engine::KeyDispatcher& keyboard = engine::KeyDispatcher::getInstance();
};

TEST_F(KeyboardTest, KeysTypeOnTheKeypadByTheSameRulesAsTaps) {
    startLevel(2);
    waitForKeypad();
    RecordingDelegate recorder;
    // The recorder takes the game's place, so a number handed over is only noted and does not
    // answer the exercise, and the same keypad serves all cases.
    keypad()->setDelegate(&recorder);
    const struct {
        std::vector<std::string> keys;
        // The entry holds four digits, so in the second case the fifth one starts a new entry and
        // only 5 is shown. Backspace and Delete clear the whole entry, not just its last digit.
        const char* shown;
        std::vector<int> handedOver;
    } cases[] = {
        {{"1", "2", "3", "4"}, "1234", {}},
        {{"1", "2", "3", "4", "5"}, "5", {}},
        {{"Keypad 4", "Keypad 2"}, "42", {}},
        {{"4", "2", "Backspace"}, "_", {}},
        {{"4", "2", "Delete", "Return"}, "_", {0}},
        {{"Return"}, "_", {0}}, // OK on an empty entry hands over 0, as a tap does
        {{"7", "Keypad Enter"}, "_", {7}},
        {{"1", "0", "0", "0", "Return"}, "_", {1000}},
        {{"Up", "Left", "PageDown", "9"}, "9", {}}, // keys of other screens do nothing here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        // Clears what the case before left on the display, since the keypad is shared.
        key("Backspace");
        recorder.received.clear();
        keys(c.keys);
        EXPECT_EQ(keypadDisplay(), c.shown);
        EXPECT_EQ(recorder.received, c.handedOver);
    }
}

// A key types once for each time it goes down, and keys that overlap are all counted.
TEST_F(KeyboardTest, AKeypadKeyPulsesAndAHeldKeyTypesOnce) {
    startLevel(2);
    waitForKeypad();
    const engine::Node* five = keypad()->getChildByTag(RekenKeyLayer::TAG_FIRST_KEY + 5);
    ASSERT_TRUE(keyboard.keyDown("5"));
    EXPECT_GT(five->getNumberOfRunningActions(), 0u) << "the key shows its press";
    for (int i = 0; i < 5; ++i) {
        // Neither a repeat marked as such nor a second unmarked down types again until the key has
        // come up.
        EXPECT_FALSE(keyboard.keyDown("5", true)) << "auto-repeat";
        advance(1);
    }
    EXPECT_FALSE(keyboard.keyDown("5")) << "a second down without an up";
    keyboard.keyUp("5");
    EXPECT_EQ(keypadDisplay(), "5");
    // Rolling over: the next key comes down before the last one is up; both count, in order.
    keyboard.keyDown("6");
    keyboard.keyDown("7");
    keyboard.keyUp("6");
    keyboard.keyUp("7");
    // The 5 from the held key is still in the entry, followed by 6 and 7.
    EXPECT_EQ(keypadDisplay(), "567");
}

TEST_F(KeyboardTest, AKeypadKeyOffTheScreenIsOutOfReach) {
    startLevel(2);
    waitForKeypad();
    // The answer sends the keypad away and brings it back for the next exercise.
    answer(true);
    advance(10); // the keypad has dropped below the screen before it springs back
    ASSERT_LT(keypad()->getPosition().y, -300);
    EXPECT_FALSE(key("5"));
    waitForKeypad();
    // The digit pressed in the meantime was dropped, not kept until the keypad returned.
    EXPECT_EQ(keypadDisplay(), "_");
    EXPECT_TRUE(key("5"));
    EXPECT_EQ(keypadDisplay(), "5");
}

TEST_F(KeyboardTest, AButtonHeldWhileItsScreenGoesFiresNothing) {
    startLevel(1);
    key("Escape");
    settle();
    ASSERT_NE(results(), nullptr);
    advanceSeconds(1);
    // The key presses the button but does not fire it yet, as that waits for the release.
    ASSERT_TRUE(keyboard.keyDown("Return"));
    tap(RekenResult::SELECT_LEVEL_BUTTON_POSITION); // a finger gets there first
    settle();
    ASSERT_NE(selection(), nullptr);
    // The pressed button has gone with its screen, so this release must not start a second scene
    // change.
    keyboard.keyUp("Return");
    EXPECT_EQ(engine::SceneManager::getInstance().getPendingScene(), nullptr);
    advance(1);
    EXPECT_NE(selection(), nullptr);
}

TEST_F(KeyboardTest, KeysPlayAKeypadLevelToTheResults) {
    startLevel(2);
    for (int i = 0; i < 10; ++i) {
        waitForKeypad();
        // Types the right answer digit by digit: 42 becomes 4 and then 2.
        for (char digit : std::to_string(shownSom()->getJuisteUitkomst())) {
            key(std::string(1, digit));
        }
        key("Return");
    }
    ASSERT_TRUE(play()->isAfgelopen());
    EXPECT_EQ(play()->getAantalgoed(), 10);
    EXPECT_FALSE(key("5")) << "the keypad is gone with the level";
    EXPECT_TRUE(key("Return")) << "the completion's button";
    settle();
    ASSERT_NE(results(), nullptr);
    EXPECT_EQ(results()->getSommen().size(), 10u);
}

TEST_F(KeyboardTest, DigitsChooseAnswerButtonsWhenTheKeyComesUp) {
    startLevel(1);
    Som* first = shownSom();
    ASSERT_TRUE(keyboard.keyDown("2"));
    EXPECT_TRUE(answerButton(1)->isSelected()) << "pressed while the key is down";
    advance(1);
    EXPECT_FALSE(keyboard.keyDown("2", true));
    // The index of the current exercise is still 0, so the press alone answered nothing.
    EXPECT_EQ(play()->getHuidigesom(), 0) << "nothing chosen before the key is up";
    keyboard.keyUp("2");
    EXPECT_FALSE(answerButton(1)->isSelected());
    // Key 2 gives the second choice of the exercise that was shown when the key went down.
    EXPECT_EQ(first->getGegevenUitkomst(), first->getKeuze2());
    EXPECT_EQ(play()->getHuidigesom(), 1) << "one answer for one press";

    // The digits of the number pad count as well; this answers the second exercise, at index 1.
    EXPECT_TRUE(key("Keypad 3"));
    EXPECT_EQ(play()->getSommen().at(1)->getGegevenUitkomst(),
              play()->getSommen().at(1)->getKeuze3());
    // Keys without a button here report that they did nothing, and the exercise stays at index 2.
    for (const char* nothing : {"4", "0", "Backspace", "Return", "Left", "PageUp"}) {
        EXPECT_FALSE(key(nothing)) << nothing;
    }
    EXPECT_EQ(play()->getHuidigesom(), 2);
}

TEST_F(KeyboardTest, ArrowsMoveAHighlightOverTheAnswerButtonsAndReturnChoosesIt) {
    startLevel(1);
    EXPECT_EQ(findHighlight(), nullptr) << "none until a key asks";
    const struct {
        const char* key;
        int highlighted;
    } steps[] = {{"Down", 0}, {"Down", 1}, {"Down", 2}, {"Down", 2}, {"Up", 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        key(step.key);
        EXPECT_EQ(highlightTarget(), answerButton(step.highlighted));
    }
    const engine::FocusFrame* frame = findHighlight();
    const engine::Rect button = answerButton(1)->getBoundingBox();
    // The point lies 3 units below the lower left corner of the button, which must fall within the
    // first side of the frame.
    EXPECT_TRUE(frame->getSides()[0].containsPoint({button.getMinX(), button.getMinY() - 3}))
        << "the frame runs just outside the button";

    Som* first = shownSom();
    key("Return");
    // The highlight was on index 1, so the second choice is taken.
    EXPECT_EQ(first->getGegevenUitkomst(), first->getKeuze2());
    EXPECT_EQ(highlightTarget(), answerButton(1)) << "it stays for the next exercise";

    // Starts at 1 because Return has already answered the first of the ten exercises.
    for (int i = 1; i < 10; ++i) {
        answer(true);
    }
    ASSERT_TRUE(play()->isAfgelopen());
    advance(1);
    EXPECT_EQ(highlightTarget(), nullptr) << "hidden under the completion";
}

TEST_F(KeyboardTest, EscapeLeavesALevelThroughItsExitButton) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        startLevel(level);
        answer(true);
        ASSERT_TRUE(keyboard.keyDown("Escape"));
        // The exit button itself is pressed, so Escape takes the same path as a tap on it.
        EXPECT_TRUE(itemAt(play(), EXIT_BUTTON)->isSelected());
        advance(1);
        keyboard.keyUp("Escape");
        EXPECT_TRUE(play()->isAfgelopen());
        // The sounds add up over both rounds: one after level 1 and two after level 2, which
        // happens to equal the level number.
        EXPECT_EQ(countAudio(engine::AudioEvent::Kind::PlayEffect, "button_push.mp3"), level);
        settle();
        ASSERT_NE(results(), nullptr);
        // The exercise answered before leaving is kept in the results.
        EXPECT_EQ(results()->getSommen().at(0)->getGegevenUitkomst(),
                  results()->getSommen().at(0)->getJuisteUitkomst());
    }
}

// Return presses the main button of a screen and Escape its way back. On the results both lead to
// the level selection.
TEST_F(KeyboardTest, TitleAndResultsButtonsAnswerToReturnAndEscapeOnlyWhereThereIsAWayBack) {
    EXPECT_FALSE(key("Escape")) << "the title has no way back";
    EXPECT_NE(layer("RekenIntro"), nullptr);
    // The start button is still sliding in: a tap could reach it, and so can the key.
    EXPECT_TRUE(key("Return"));
    EXPECT_FALSE(key("Return")) << "no key reaches a scene during its fade";
    settle();
    ASSERT_NE(selection(), nullptr);

    EXPECT_TRUE(key("Escape")) << "the selection's menu button";
    settle();
    EXPECT_NE(layer("RekenIntro"), nullptr);

    for (const char* way : {"Return", "Escape"}) {
        SCOPED_TRACE(way);
        startLevel(1);
        // Leaves the level at once, as the quickest way to the results.
        key("Escape");
        settle();
        ASSERT_NE(results(), nullptr);
        EXPECT_TRUE(key(way)) << "while the button still slides in";
        settle();
        EXPECT_NE(selection(), nullptr);
    }
}

TEST_F(KeyboardTest, ArrowsWalkTheUnlockedTilesAndTurnPagesAtTheEdges) {
    openLevelSelection(12, 0);
    ASSERT_EQ(selection()->getHuidigePagina(), 1);
    // A page shows nine levels in rows of three, so Up and Down move by 3. From 3, the end of the
    // top row, Right goes to 10, the start of the same row on page 2. Down from 10 would be 13,
    // which is locked, so it stops at 12. PageUp from 12, third on its page, goes to 3.
    const struct {
        const char* key;
        int level; // highlighted afterwards
        int page;
    } steps[] = {
        {"Left", 9, 1}, // the first key shows the page's highest unlocked level
        {"Up", 6, 1},        {"Up", 3, 1},     {"Up", 3, 1}, // the top row stops it
        {"Right", 10, 2},                     // off the right edge onto the next page, same row
        {"Down", 12, 2},                      // level 13 is locked: as far as the last unlocked one
        {"Right", 12, 2},    {"Down", 12, 2}, // nothing further is open
        {"Left", 11, 2},     {"Left", 10, 2},  {"Left", 3, 1}, // back over the left edge
        {"PageDown", 12, 2}, // same place on the next page, or the last open one
        {"PageDown", 0, 3},  // a page with nothing open: no highlight
        {"Right", 0, 3},     {"PageUp", 0, 2}, {"Down", 12, 2},
        {"PageUp", 3, 1},    {"PageUp", 3, 1}, // page 1 has no page before it
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.key) + " to " + std::to_string(step.level));
        key(step.key);
        // Lets a page turn come to rest before the page and the highlight are checked.
        advanceSeconds(1.2f);
        EXPECT_EQ(selection()->getHuidigePagina(), step.page);
        // Level 0 in the table stands for no highlight.
        EXPECT_EQ(highlightTarget(), step.level != 0 ? tileOf(step.level) : nullptr);
    }
    // The walk ended on 3, so Down moves to 6 and Return starts that level.
    key("Down");
    key("Return");
    EXPECT_EQ(status()->getStartLevel(), 6);
    settle();
    EXPECT_NE(play(), nullptr);
}

TEST_F(KeyboardTest, ReturnFirstShowsTheHighlightThenStartsItsLevel) {
    // The highlight opens on 3, the highest unlocked level, and not on 2, the one played last.
    openLevelSelection(3, 2);
    EXPECT_TRUE(key("Return"));
    EXPECT_EQ(highlightTarget(), tileOf(3));
    // The first Return only showed the highlight; no scene change was asked for.
    EXPECT_EQ(engine::SceneManager::getInstance().getPendingScene(), nullptr);
    EXPECT_TRUE(key("Return"));
    EXPECT_EQ(status()->getStartLevel(), 3);
    // Only the second Return makes the sound, so showing the highlight is silent.
    EXPECT_EQ(countAudio(engine::AudioEvent::Kind::PlayEffect, "tik.wav"), 1) << "as a tap on it";
}

} // namespace
