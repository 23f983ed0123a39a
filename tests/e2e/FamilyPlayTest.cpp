// Several children on one device through the one start-up: who is playing first, the round
// sign-in button back to it, and the achievements and the board in panels over the title.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/KeyDispatcher.h"
#include "engine/core/KeyEvent.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"
#include "engine/services/FileSettingsBackend.h"
#include "game/GameServicePanels.h"
#include "game/RekenApp.h"
#include "game/RekenIntro.h"
#include "game/RekenKiesKind.h"
#include "game/RekenPaneel.h"
#include "game/Status.h"
#include "host/Children.h"
#include "host/FamilyPlay.h"
#include "host/FolderFamily.h"
#include "host/GameStartup.h"
#include "host/LocalDate.h"
#include "host/LocalGameServices.h"
#include "tests/e2e/GameFixture.h"

namespace {

// Places in design coordinates, which tap() converts to frame coordinates. A tap by place goes to
// whatever lies on top there, and the panel test relies on that when it taps SIGN_IN_BUTTON with a
// panel open over the title.
constexpr engine::Vec2 SIGN_IN_BUTTON{190, 450};
constexpr engine::Vec2 ACHIEVEMENTS_BUTTON{240, 450};
constexpr engine::Vec2 LEADERBOARDS_BUTTON{290, 450};
constexpr engine::Vec2 CLOSE_BUTTON{286, 432};

// Built with the game's own dayText, so the tests check that today is shown in the right language
// and leave the spelling of a date out of it.
std::string todayIn(const std::string& languageCode) {
    return GameServicePanels::dayText(LocalDate::today(), languageCode);
}

// A small host: the game started through the one start-up for each turn, changes of child
// taken between frames as the real hosts take them.
class FamilyPlayTest : public GameFixture {
protected:
    // The fixture's own quitGame() returns early here, because these tests never call launch() and
    // its app pointer stays null. The game has to be ended by hand, and before the fixture deletes
    // the folder it plays in.
    void TearDown() override {
        GameStartup::tearDown();
        GameFixture::TearDown();
    }

    // Writes to the same data folder the game plays from, so call it before play(). A failed
    // assertion ends only this helper, not the test that called it.
    void addChildren(const std::vector<std::string>& names) {
        Children children(dataDir);
        std::string error;
        ASSERT_TRUE(children.load(error)) << error;
        for (const std::string& name : names) {
            ASSERT_EQ(children.add(name, error), Children::Outcome::Done) << error;
        }
    }
    // Looks the child up again on every call through a Children of its own, so the answer comes
    // from what is on disk. It uses EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::string folderOf(const std::string& name) const {
        Children children(dataDir);
        std::string error, folder;
        EXPECT_TRUE(children.read(error) && children.folderToPlay(name, folder, error)) << error;
        return folder;
    }

    // Starts the first turn. An empty child means that no choice was made: with several children
    // the picker then opens, with one child or none the title does.
    void play(const std::string& child = "", const std::string& languageCode = "en") {
        // Kept in a member because the turns that frames() starts later need the same language.
        language = languageCode;
        family = std::make_unique<FamilyPlay>(std::make_unique<FolderFamily>(dataDir));
        FamilyPlay::Turn turn;
        std::string error;
        ChildOptions options;
        options.choosing = !child.empty();
        options.child = child;
        // Zero means there is a turn to start; with any other result the helper stops before it
        // uses the turn.
        ASSERT_EQ(family->firstTurn(options, turn, error), 0) << error;
        startTurn(turn);
    }
    void startTurn(const FamilyPlay::Turn& turn) {
        StartupConfig config;
        config.assetsRoot = assetsRoot;
        config.languageCode = language;
        // A picker turn gets no settings here, as no child has been chosen whose folder could hold
        // them.
        if (!turn.picker) {
            config.settings = std::make_unique<engine::FileSettingsBackend>(turn.place);
        }
        // prepare() works on the config after its settings are in place and before start() takes
        // it over by move.
        family->prepare(turn, config);
        std::string error;
        ASSERT_NE(GameStartup::start(std::move(config), error), nullptr) << error;
        playing = turn;
    }
    // Tests with a change of child must use this and not advance(), which only ticks and would
    // leave the change waiting.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            FamilyPlay::Turn next;
            // Taken before the tick, so the old game is torn down between frames and not from
            // inside the button callback that asked for the change.
            if (family->takeChange(next)) {
                // Going to the background saves the progress, so it has to come before the
                // teardown; the sign-in test checks that this save happened.
                GameStartup::enterBackground();
                GameStartup::tearDown();
                startTurn(next);
            }
            advance(1);
        }
    }
    // The touch comes up after the single frame inside tap(), so the first pass of frames() can
    // already take a change it caused. Sixty frames are one second of game time, enough for a
    // panel or a new turn to appear.
    void tapAt(engine::Vec2 at) {
        tap(at);
        frames(60);
    }
    // Down and up follow each other with no frame between them. The two frames after that take a
    // change if there is one and run the game that results.
    void press(const char* key) {
        engine::KeyDispatcher::getInstance().keyDown(key);
        engine::KeyDispatcher::getInstance().keyUp(key);
        frames(2);
    }

    // The progress store of the game running now (the fixture's own launch is not used).
    static Status* progress() {
        // Asked for again on each call, since a change of child replaces the whole game and a kept
        // pointer would belong to the one before. It is null when no game runs.
        RekenApp* app = RekenApp::shared();
        return app != nullptr ? app->getStatus() : nullptr;
    }
    bool showsPicker() const { return layer("RekenKiesKind") != nullptr; }
    bool showsTitle() const { return layer("RekenIntro") != nullptr; }
    // Gives the names in the order of the layer's children, which the tests expect to be the order
    // in which they were added. The picker must be showing.
    std::vector<std::string> pickerNames() const {
        std::vector<std::string> names;
        for (engine::Node* child : layer("RekenKiesKind")->getChildren()) {
            if (auto* label = dynamic_cast<engine::BitmapFontLabel*>(child)) {
                // The heading is a label in the same layer, so only its tag keeps it out of the
                // names.
                if (label->getTag() != RekenKiesKind::TAG_HEADING) {
                    names.push_back(label->getString());
                }
            }
        }
        return names;
    }
    // Counts from 0 in the order of the menu's children: index 1 is the second child added.
    engine::Node* pickerButton(std::size_t index) const {
        auto* menu = layer("RekenKiesKind")->getChildByTag(RekenKiesKind::TAG_MENU);
        return menu->getChildren().at(index);
    }
    // Each row of the panel shown: its text, its detail and whether it is greyed.
    struct Row {
        std::string text, detail;
        bool greyed;
    };
    // Text and detail have alternating tags: row 0 uses the first two from TAG_FIRST_ROW, row 3
    // uses offsets 6 and 7. Reading stops at the first row that lacks either label, and with no
    // panel shown the result is empty.
    static std::vector<Row> panelRows() {
        std::vector<Row> rows;
        RekenPaneel* panel = RekenPaneel::shown();
        for (int i = 0; panel != nullptr && i < RekenPaneel::MAX_ROWS; ++i) {
            auto* text = dynamic_cast<engine::BitmapFontLabel*>(
                panel->getChildByTag(RekenPaneel::TAG_FIRST_ROW + 2 * i));
            auto* detail = dynamic_cast<engine::BitmapFontLabel*>(
                panel->getChildByTag(RekenPaneel::TAG_FIRST_ROW + 2 * i + 1));
            if (text == nullptr || detail == nullptr) {
                break;
            }
            // An open row has full red in its text colour, so anything below 255 counts as greyed.
            rows.push_back({text->getString(), detail->getString(), text->getColor().r < 255});
        }
        return rows;
    }
    // Call this only while a panel is shown.
    static std::string panelTitle() {
        auto* title = dynamic_cast<engine::BitmapFontLabel*>(
            RekenPaneel::shown()->getChildByTag(RekenPaneel::TAG_TITLE));
        return title != nullptr ? title->getString() : "";
    }
    // Reads the child's settings file through a fresh backend, so it shows what was really saved
    // and not what the running game remembers. A level that was never saved reads as 0.
    int unlockLevelOf(const std::string& name) const {
        return engine::FileSettingsBackend(folderOf(name)).load()["unlocklevel"];
    }

    // Lives through all turns of one play() while the games come and go, as it carries the change
    // from one game to the next.
    std::unique_ptr<FamilyPlay> family;
    // The turn started last; it is set only once its game has started.
    FamilyPlay::Turn playing;
    std::string language = "en";
};

TEST_F(FamilyPlayTest, ThePickerAsksInTheDeviceLanguageWithAButtonForEachChild) {
    addChildren({"Anna", "Bram José", "Kim"});
    // Leaves only the lines of the four starts below for the missing-character check.
    clearLog();
    for (const auto& [code, heading] :
         std::vector<std::pair<std::string, std::string>>{{"nl-NL", "Wie speelt er?"},
                                                          {"es", "\xC2\xBFQui\xC3\xA9n juega?"},
                                                          {"en", "Who is playing?"},
                                                          {"de", "Who is playing?"}}) {
        play("", code);
        frames(10);
        ASSERT_TRUE(showsPicker()) << code;
        auto* label = dynamic_cast<engine::BitmapFontLabel*>(
            layer("RekenKiesKind")->getChildByTag(RekenKiesKind::TAG_HEADING));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), heading) << code;
    }
    EXPECT_FALSE(logged("has no character")) << "the fonts have every letter of the headings";
    EXPECT_EQ(pickerNames(), (std::vector<std::string>{"Anna", "Bram José", "Kim"}));
    // A colour of its own for each.
    EXPECT_NE(pickerButton(0)->getColor().g, pickerButton(1)->getColor().g);
    // One differing channel proves two colours differ: green for the first pair, red for the
    // second.
    EXPECT_NE(pickerButton(1)->getColor().r, pickerButton(2)->getColor().r);
}

TEST_F(FamilyPlayTest, ATapOrTheKeysChooseTheChildWhoThenPlaysWithItsOwnProgress) {
    addChildren({"Anna", "Bram"});
    play();
    frames(10);
    tapNode(pickerButton(1));
    frames(60);
    ASSERT_TRUE(showsTitle());
    EXPECT_EQ(playing.child, "Bram");
    ASSERT_NE(progress(), nullptr);
    // The level must be on disk right away, since the next line reads the file while the game
    // still runs.
    ASSERT_TRUE(progress()->setUnlockLevel(4));
    EXPECT_EQ(unlockLevelOf("Bram"), 4);
    // Nothing was saved for Anna, so her file gives 0; her running game further down reports 1,
    // the level a new player starts at.
    EXPECT_EQ(unlockLevelOf("Anna"), 0);

    // Back to the picker, then by keys: the first Down shows the focus on the first child.
    tapAt(SIGN_IN_BUTTON);
    ASSERT_TRUE(showsPicker());
    press(engine::KeyEvent::DOWN);
    press(engine::KeyEvent::RETURN);
    frames(60);
    ASSERT_TRUE(showsTitle());
    EXPECT_EQ(playing.child, "Anna");
    EXPECT_EQ(progress()->getUnlockLevel(), 1);
    tapAt(SIGN_IN_BUTTON);
    // The first Down only shows the focus on Anna, the second moves it to Bram.
    press(engine::KeyEvent::DOWN);
    press(engine::KeyEvent::DOWN);
    press(engine::KeyEvent::KEYPAD_ENTER);
    frames(60);
    EXPECT_EQ(playing.child, "Bram");
    EXPECT_EQ(progress()->getUnlockLevel(), 4);
}

TEST_F(FamilyPlayTest, SignInFromTheRoundButtonSavesAndAsksAgainTheStartButtonDoesNot) {
    addChildren({"Anna", "Bram"});
    play("Anna");
    frames(40);
    ASSERT_TRUE(showsTitle());
    // Level 1 is saved under the key highscore0, as the keys count from 0.
    progress()->setHighScoreLevel(1, 120);
    clearLog();
    tapAt(SIGN_IN_BUTTON);
    EXPECT_TRUE(showsPicker());
    EXPECT_TRUE(logged("Submit Totaalscore")); // saved on the way out, as going away saves
    EXPECT_EQ(engine::FileSettingsBackend(folderOf("Anna")).load()["highscore0"], 120);

    tapNode(pickerButton(0));
    frames(60);
    ASSERT_TRUE(showsTitle());
    tap(RekenIntro::START_BUTTON_POSITION);
    frames(90);
    EXPECT_NE(layer("RekenSelectLevel"), nullptr);
    EXPECT_FALSE(showsPicker());
    // The start button still counts as the first start (written beside the game: waited for).
    GameServices::current().flush();
    // A second services object on the same folder sees only what was written there. Entry 1 is the
    // first start, and a day of 0 would mean it is still locked.
    const auto achievements = LocalGameServices(folderOf("Anna")).achievements();
    EXPECT_NE(achievements.at(1).unlockedDay, 0);
}

// With nobody else to choose, the game opens at the title and the sign-in button leads neither to
// a picker nor to a panel.
TEST_F(FamilyPlayTest, WithOneChildThereIsNoPickerAndSignInChangesNothing) {
    addChildren({"Anna"});
    play();
    frames(40);
    ASSERT_TRUE(showsTitle());
    tapAt(SIGN_IN_BUTTON);
    EXPECT_TRUE(showsTitle());
    EXPECT_EQ(RekenPaneel::shown(), nullptr);
}

TEST_F(FamilyPlayTest, TheAchievementsPanelGreysWhatIsLockedAndClosesThreeWays) {
    play("", "nl");
    frames(40);
    // Levels 2 to 5 pass the marks at 3 and 5 but not the one at 7. The start button is never
    // pressed, so the first start stays locked while the title has been seen.
    for (int level = 2; level <= 5; ++level) {
        ASSERT_TRUE(progress()->setUnlockLevel(level)); // as completing each level does
    }
    tapAt(ACHIEVEMENTS_BUTTON);
    ASSERT_NE(RekenPaneel::shown(), nullptr);
    EXPECT_EQ(panelTitle(), "Prestaties");
    const std::vector<Row> rows = panelRows();
    ASSERT_EQ(rows.size(), 7u);
    const std::string today = todayIn("nl");
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Titelscherm gezien", true}, {"Voor het eerst gestart", false},
        {"Level 3 bereikt", true},    {"Level 5 bereikt", true},
        {"Level 7 bereikt", false},   {"Level 12 bereikt", false},
        {"Level 13 bereikt", false}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].text, expected[i].first);
        EXPECT_EQ(rows[i].greyed, !expected[i].second) << rows[i].text;
        EXPECT_EQ(rows[i].detail, expected[i].second ? "behaald op " + today : "nog niet behaald");
    }
    // The panel takes the taps meant for the title behind it.
    tapAt(SIGN_IN_BUTTON);
    EXPECT_NE(RekenPaneel::shown(), nullptr);
    tapAt(CLOSE_BUTTON);
    EXPECT_EQ(RekenPaneel::shown(), nullptr);
    // The close button was the first way; each key gets a newly opened panel.
    for (const char* key : {engine::KeyEvent::ESCAPE, engine::KeyEvent::BACK}) {
        tapAt(ACHIEVEMENTS_BUTTON);
        ASSERT_NE(RekenPaneel::shown(), nullptr);
        press(key);
        EXPECT_EQ(RekenPaneel::shown(), nullptr) << key;
    }
    EXPECT_TRUE(showsTitle());
}

TEST_F(FamilyPlayTest, TheBoardRanksTheFamilyAndShowsOneChildItsOwnBests) {
    play("", "en");
    frames(40);
    ASSERT_TRUE(progress()->setUnlockLevel(3));
    tapAt(LEADERBOARDS_BUTTON);
    EXPECT_EQ(panelTitle(), "Leaderboard");
    std::vector<Row> rows = panelRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "Highest level: 3");
    EXPECT_EQ(rows[0].detail, "reached on " + todayIn("en"));
    // Finding the prefix at position 0 means the text starts with it; the score itself is left
    // open.
    EXPECT_EQ(rows[1].text.rfind("Total score: ", 0), 0u) << rows[1].text;
    press(engine::KeyEvent::ESCAPE);
    // Saves level 3 and ends the game before the folder gets its children, because that progress
    // then passes to Anna.
    GameStartup::enterBackground();
    GameStartup::tearDown();

    addChildren({"Anna", "Bram", "Kim"}); // the first child becomes Anna
    play("Bram", "es");
    frames(40);
    ASSERT_TRUE(progress()->setUnlockLevel(5));
    tapAt(LEADERBOARDS_BUTTON);
    EXPECT_EQ(panelTitle(), "Clasificaci\xC3\xB3n");
    rows = panelRows();
    // Ranked by level: Bram with 5, Anna with the 3 from before, and Kim, who never played, with 1
    // and no points.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "Bram");
    EXPECT_EQ(rows[0].detail.rfind("nivel 5, ", 0), 0u) << rows[0].detail;
    EXPECT_EQ(rows[1].text, "Anna");
    EXPECT_EQ(rows[1].detail.rfind("nivel 3, ", 0), 0u) << rows[1].detail;
    EXPECT_EQ(rows[2].text, "Kim");
    EXPECT_EQ(rows[2].detail, "nivel 1, 0 puntos");
}

} // namespace
