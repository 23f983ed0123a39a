/*
 * Plays levels to their tenth answer and checks what completion does: the stars, high score and
 * unlocked level that are stored, the overlay, its sounds and the fade to the results. The fixture
 * launches the game in English, each test starts a level and answers through the play helpers, and
 * the outcome is read from the scene, the settings on disk, the log and the recorded audio events.
 * Scores can be steered just before the last answer, which makes exact star limits testable. The
 * last tests press buttons and keys after completion and expect nothing to change.
 */
#include "PlayHelpers.h"

#include <set>

#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "game/Status.h"

namespace {

using engine::AudioEvent;

// Stored levels count from zero: key("highscore", 1) is "highscore0".
std::string key(const char* stem, int level) {
    return stem + std::to_string(level - 1);
}

class CompletionTest : public PlayFixture {
protected:
    // English is the default because several tests compare overlay texts; a test for another
    // language launches again.
    void SetUp() override {
        PlayFixture::SetUp();
        launch("en");
    }

    // Answers the ten exercises, wrong at the given ones. In a level with answer buttons the
    // score can be steered to end at `finalScore`: the last answer is given at once (30 points).
    void play10(const std::set<int>& wrongAt, std::int64_t finalScore) {
        // The positions in wrongAt count from zero, so {4} makes the fifth answer wrong. A
        // negative finalScore leaves the score as it was earned.
        for (int i = 0; i < 10; ++i) {
            const bool right = wrongAt.count(i) == 0;
            // Only the last round corrects the score, leaving room for the 30 points still to
            // come. With 270 points after nine answers and a target of 150, it adds 150 - 270 - 30
            // = -150, giving 120, and the right answer makes it 150. A wrong last answer is taken
            // to add nothing.
            if (i == 9 && finalScore >= 0) {
                ASSERT_FALSE(play()->isMetKeyboard());
                scoreDisplay()->doGescoord(finalScore - scoreDisplay()->getHuidigeScore() -
                                           (right ? 30 : 0));
            }
            answer(right);
        }
    }

    engine::BitmapFontLabel* overlayText(engine::Vec2 place) const {
        return childAt<engine::BitmapFontLabel>(play(), place, 301);
    }
    // Tests compare this with nullptr to tell that no level was unlocked.
    engine::BitmapFontLabel* unlockNotice() const { return overlayText({160, 120}); }
    int starRains() const { return countChildren<engine::ParticleSystem>(play()); }
    // Finds the overlay's menu by its type and its local z order of 300, then returns its first
    // item. The result is null when there is no such menu or when that item is not an image item,
    // so callers check it first.
    const engine::ImageMenuItem* continueButton() const {
        for (engine::Node* child : play()->getChildren()) {
            if (dynamic_cast<engine::Menu*>(child) != nullptr && child->getLocalZOrder() == 300 &&
                !child->getChildren().empty()) {
                return dynamic_cast<engine::ImageMenuItem*>(child->getChildren().front());
            }
        }
        return nullptr;
    }
};

// Ten faultless answers; the stars follow from the score against the best possible 300.
class StarsTest : public CompletionTest, public testing::WithParamInterface<std::pair<int, int>> {};

// Every run here is faultless, so only the steered score decides the number of stars. The values
// are compared both on disk and in the status object, which have to agree.
TEST_P(StarsTest, StarsFromTheScore) {
    const auto [score, stars] = GetParam();
    startLevel(1);
    play10({}, score);
    EXPECT_TRUE(logged("Klaar 9, 10"));
    EXPECT_EQ(scoreDisplay()->getHuidigeScore(), score);
    EXPECT_EQ(starRains(), 1);
    EXPECT_EQ(settingOnDisk(key("starsperlevel", 1)), stars)
        << "saved by the second high-score offer";
    EXPECT_EQ(settingOnDisk(key("highscore", 1)), score);
    EXPECT_EQ(status()->getAantalStarsLevel(1), stars);
}

// The pairs lie on both sides of each limit, and a limit itself does not earn the star: of 300
// points, more than 150 (half) gives one star, more than 225 (three quarters) two, and more than
// 270 (nine tenths) three.
INSTANTIATE_TEST_SUITE_P(Scores, StarsTest,
                         testing::Values(std::pair{150, 0}, std::pair{151, 1}, std::pair{225, 1},
                                         std::pair{226, 2}, std::pair{270, 2}, std::pair{271, 3}));

// The unlock level is set to the level being played, where a faultless run would unlock level 2.
// That leaves the one wrong answer as the reason that no stars, star rain or notice appear, while
// the high score is still stored.
TEST_F(CompletionTest, OneWrongAnswerStoresOnlyTheHighScore) {
    status()->setUnlockLevel(1);
    startLevel(1);
    play10({4}, -1);
    const std::int64_t score = scoreDisplay()->getHuidigeScore();
    EXPECT_GT(score, 0);
    EXPECT_EQ(settingOnDisk(key("highscore", 1)), score);
    EXPECT_EQ(settingOnDisk(key("starsperlevel", 1)), 0);
    EXPECT_EQ(settingOnDisk("unlocklevel"), 1);
    EXPECT_EQ(starRains(), 0);
    EXPECT_EQ(unlockNotice(), nullptr);
    EXPECT_FALSE(logged("Unlocklevel"));
    EXPECT_EQ(textOf(overlayText({160, 288})), "Right: 9");
    EXPECT_EQ(textOf(overlayText({160, 240})), "Wrong: 1");
}

// Faultless play unlocks the next level only from the highest unlocked level, never past 90.
TEST_F(CompletionTest, UnlockOnlyFromTheHighestLevel) {
    const struct {
        int level;
        int unlockBefore;
        // In order: the highest unlocked level opens the next one, a level below the highest
        // changes nothing, and the last level has no next one.
        int unlockAfter;
    } cases[] = {{1, 1, 2}, {3, 5, 5}, {90, 90, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        clearLog();
        status()->setUnlockLevel(c.unlockBefore);
        startLevel(c.level);
        play10({}, -1);
        EXPECT_EQ(starRains(), 1);
        EXPECT_EQ(settingOnDisk(key("starsperlevel", c.level)), 3) << "answered quickly";
        EXPECT_EQ(settingOnDisk(key("highscore", c.level)), scoreDisplay()->getHuidigeScore());
        EXPECT_EQ(settingOnDisk("unlocklevel"), c.unlockAfter);
        // The notice and the log line must appear exactly when the stored level moved, so both are
        // compared with that condition and not with a fixed answer.
        EXPECT_EQ(unlockNotice() != nullptr, c.unlockAfter != c.unlockBefore);
        EXPECT_EQ(logged("Unlocklevel " + std::to_string(c.unlockAfter) + " saved."),
                  c.unlockAfter != c.unlockBefore);
    }
}

// The texts expected for one language. The notice names level 4 because the test completes level 3
// as the highest unlocked level.
struct LanguageCase {
    const char* language;
    const char* banner;
    const char* right;
    const char* wrong;
    const char* notice;
};

// googletest finds this function by its name and the argument's namespace, and uses it to show a
// parameter as its language and not as raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << c.language;
}

class OverlayLanguageTest : public CompletionTest,
                            public testing::WithParamInterface<LanguageCase> {};

// The highest unlocked level 3 played faultlessly: the overlay, and level 4 unlocked.
TEST_P(OverlayLanguageTest, OverlayInThePlayersLanguage) {
    const LanguageCase c = GetParam();
    // Replaces the English game that SetUp launched. The unlock level is set afterwards, so that
    // it applies to the new game.
    launch(c.language);
    status()->setUnlockLevel(3);
    startLevel(3);
    play10({}, -1);
    const engine::Sprite* banner = childAt<engine::Sprite>(play(), {160, 384}, 300);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getImageName(), c.banner);
    EXPECT_EQ(banner->getNumberOfRunningActions(), 1u) << "squash and stretch for ever";
    EXPECT_EQ(textOf(overlayText({160, 288})), c.right);
    EXPECT_EQ(textOf(overlayText({160, 240})), c.wrong);
    EXPECT_EQ(textOf(unlockNotice()), c.notice);
    EXPECT_EQ(settingOnDisk("unlocklevel"), 4);
    const engine::ImageMenuItem* proceed = continueButton();
    ASSERT_NE(proceed, nullptr);
    EXPECT_EQ(proceed->getNormalImageName(), "score.png");
    EXPECT_EQ(proceed->getPosition(), CONTINUE_BUTTON);
    EXPECT_FLOAT_EQ(proceed->getScale(), 1.1f);
    advance(1000);
    EXPECT_NE(play(), nullptr) << "the overlay stays until the button is tapped";
}

INSTANTIATE_TEST_SUITE_P(Languages, OverlayLanguageTest,
                         testing::Values(LanguageCase{"en", "result_en.png", "Right: 10",
                                                      "Wrong: 0", "Level: 4\nUnlocked"},
                                         LanguageCase{"nl", "result_nl.png", "Goed: 10", "Fout: 0",
                                                      "Niveau: 4\nGeopend"},
                                         LanguageCase{"es", "result_es.png", "Bien: 10", "Mal: 0",
                                                      "Nivel: 4\nAbrir"}));

// The first run stores 300 points and three stars; the second, with 160 points, would earn only
// one. Stored values may rise but must not fall. The first run also unlocked level 2, which is why
// replaying level 1 shows no notice.
TEST_F(CompletionTest, ReplayingWorseKeepsTheStoredValues) {
    startLevel(1);
    play10({}, 300);
    tap(CONTINUE_BUTTON);
    settle();
    startLevel(1);
    play10({}, 160);
    EXPECT_EQ(status()->getAantalStarsLevel(1), 3);
    EXPECT_EQ(settingOnDisk(key("highscore", 1)), 300);
    EXPECT_EQ(settingOnDisk(key("starsperlevel", 1)), 3);
    EXPECT_EQ(settingOnDisk("unlocklevel"), 2) << "level 1 is below the unlock level now";
    EXPECT_EQ(unlockNotice(), nullptr);
}

TEST_F(CompletionTest, CheeringStopsTheMusicAndHidesTheKeypad) {
    startLevel(2);
    answerMany(9);
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    // Drops what the first nine answers played, so the list holds just the events of the tenth.
    audio.clearEvents();
    answer(true);
    const std::vector<AudioEvent>& events = audio.events();
    // This stops the test on a wrong count, since the indexes below rely on three events: the
    // music stopping, then the two effects in this order.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, AudioEvent::Kind::StopMusic);
    EXPECT_EQ(audio.currentMusic(), "");
    const char* effects[] = {"kidscheering.mp3", "levelup.mp3"};
    for (int i = 0; i < 2; ++i) {
        const AudioEvent& effect = events[static_cast<std::size_t>(i) + 1];
        EXPECT_EQ(effect.kind, AudioEvent::Kind::PlayEffect);
        EXPECT_EQ(effect.name, effects[i]);
        EXPECT_FALSE(effect.loop);
        EXPECT_EQ(effect.pitch, 1.0f);
        EXPECT_EQ(effect.pan, 0.0f);
        EXPECT_EQ(effect.gain, 1.0f);
    }
    advance(60);
    // Parked a full screen height of 480 points below its place.
    EXPECT_EQ(keypad()->getPosition(), (engine::Vec2{0, -480}));
    EXPECT_EQ(audio.events().size(), 3u) << "the overlay plays nothing more";
}

TEST_F(CompletionTest, ContinueFadesToTheResultsWithTheSet) {
    startLevel(1);
    play10({2}, -1);
    // Copied by value, because the play layer that owns the list is gone by the time the results
    // are compared with it.
    const engine::RefVector<Som> played = play()->getSommen();
    tap(CONTINUE_BUTTON);
    advance(1);
    auto* fade = dynamic_cast<engine::TransitionFade*>(
        engine::SceneManager::getInstance().getRunningScene());
    ASSERT_NE(fade, nullptr) << "the continue button fades";
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    EXPECT_GT(fade->getFadeOpacity(), 0);
    settle();
    ASSERT_NE(results(), nullptr);
    EXPECT_TRUE(logged("Dealloc RekenTafelLayer")) << "the play scene is gone";
    const engine::RefVector<Som>& shown = results()->getSommen();
    ASSERT_EQ(shown.size(), played.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // These are pointers, so the results must show the very same exercise objects, not equal
        // copies.
        EXPECT_EQ(shown.at(i), played.at(i)) << "the same exercises in play order";
    }
}

// Once the level is complete no answer is taken any more.
TEST_F(CompletionTest, AnswerButtonUnderTheOverlayIsIgnored) {
    startLevel(1);
    play10({}, -1);
    // After completion the current exercise index is back at 0, so an answer wrongly taken would
    // land on the first exercise. That is why its given answer is remembered and compared.
    Som* first = play()->getSommen().at(0);
    const int given = first->getGegevenUitkomst();
    const std::int64_t score = scoreDisplay()->getHuidigeScore();
    engine::AudioEngine::getInstance().clearEvents();
    // The ten answers also went through the buttons and may have logged the same choice; clearing
    // ties the line found below to this press.
    clearLog();
    press(CHOICE_BUTTONS[2]); // the third button lies below the continue button
    EXPECT_TRUE(logged("keuze 3")) << "the button was pressed";
    EXPECT_EQ(first->getGegevenUitkomst(), given);
    EXPECT_EQ(scoreDisplay()->getHuidigeScore(), score);
    EXPECT_EQ(play()->getAantalgoed() + play()->getAantalfout(), 10);
    EXPECT_EQ(play()->getHuidigesom(), 0);
    EXPECT_TRUE(engine::AudioEngine::getInstance().events().empty()) << "no exercise music again";
    EXPECT_EQ(engine::SceneManager::getInstance().getPendingScene(), nullptr);
}

TEST_F(CompletionTest, AQuickLastAnswerLeavesTheKeypadParked) {
    startLevel(2);
    answerMany(9);
    answer(true, false); // typed while the keypad starts its slide
    advance(40);
    EXPECT_EQ(keypad()->getPosition(), (engine::Vec2{0, -480}))
        << "the keypad does not come back over the overlay";
    // The position alone could be right for a moment while a slide is still waiting to run, so no
    // action may be left either.
    EXPECT_EQ(keypad()->getNumberOfRunningActions(), 0u);
}

TEST_F(CompletionTest, KeypadConfirmationAfterCompletionIsIgnored) {
    startLevel(2);
    answerMany(10);
    const std::int64_t score = scoreDisplay()->getHuidigeScore();
    Som* first = play()->getSommen().at(0);
    const int given = first->getGegevenUitkomst();
    clearLog();
    // The keypad is parked, so its keys are pressed directly: 7, then OK.
    keypad()->doKey(7, nullptr);
    keypad()->doKey(RekenKeyLayer::KEY_OK, nullptr);
    // Shows that the confirmation was passed on and then refused by the play layer; without this
    // check the test would also succeed if the keys did nothing.
    EXPECT_TRUE(logged("Uitkomst 7,")) << "the number reached the play layer";
    EXPECT_EQ(first->getGegevenUitkomst(), given);
    EXPECT_EQ(scoreDisplay()->getHuidigeScore(), score);
    EXPECT_EQ(play()->getAantalfout(), 0);
    EXPECT_EQ(play()->getHuidigesom(), 0);
}

} // namespace
