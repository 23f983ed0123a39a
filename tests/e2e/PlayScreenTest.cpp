/*
 * Plays levels through simulated touches and checks what the play layer then shows, scores, sounds
 * and logs. Each test enters through startLevel after SetUp has launched the game, and most answer
 * with PlayFixture::answer, which reads the exercise on screen to find the button or digits that
 * are right or wrong. An answer moves the layer on at once, so a test that wants to inspect the
 * answered exercise takes its Som pointer first. Outcomes are read back from labels by tag, from
 * the score layer, and from the recorded audio events and log lines.
 */
#include "PlayHelpers.h"

#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"
#include "game/RekenTafelLayer.h"
#include "game/Status.h"

namespace {

using engine::AudioEvent;

constexpr int TAG_TIMER = RekenTafelLayer::TAG_TIMER;
constexpr int TAG_PROGRESS = RekenTafelLayer::TAG_PROGRESS;
constexpr int TAG_QUESTION = RekenTafelLayer::TAG_QUESTION;
// The labels of the three choices are reached as TAG_CHOICE_1 + 0 to + 2, so their tags must be
// consecutive. The empty-set test also loops from TAG_PROGRESS up to the last of them, which
// relies on the tags rising.
constexpr int TAG_CHOICE_1 = RekenTafelLayer::TAG_FIRST_CHOICE;

// The answer buttons of the play layer ("keynumber.png" items), in the order they were added.
std::vector<engine::ImageMenuItem*> answerButtons(const engine::Node* play) {
    std::vector<engine::ImageMenuItem*> buttons;
    for (engine::Node* child : play->getChildren()) {
        if (dynamic_cast<engine::Menu*>(child) == nullptr) {
            continue;
        }
        for (engine::Node* item : child->getChildren()) {
            auto* image = dynamic_cast<engine::ImageMenuItem*>(item);
            // The exit button sits in a menu of this layer too, with "exit1.png", so the image
            // name is what tells the answer buttons apart.
            if (image != nullptr && image->getNormalImageName() == "keynumber.png") {
                buttons.push_back(image);
            }
        }
    }
    return buttons;
}

class PlayScreenTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        launch("en");
    }
};

// Points of a right answer by the frames that passed since the exercise appeared.
TEST_F(PlayScreenTest, PointsFallOneASecondDownToFive) {
    startLevel(1);
    answer(
        true); // the first exercise appeared inside the entering frame; the table starts after it
    // At 60 frames a second the figures fit 30 points minus the seconds, cut to a whole number and
    // held at 5 or more: 24 frames are 0.4 s, and 29.6 gives 29; 720 are 12 s, giving 18; 1530 are
    // 25.5 s, where 4.5 is raised to 5.
    const struct {
        int frames;
        std::int64_t points;
    } cases[] = {{0, 30}, {24, 29}, {720, 18}, {1530, 5}, {2400, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames");
        // The difference isolates this one answer. The previous answer already put a new exercise
        // on screen, so the frames advanced here are its whole age.
        const std::int64_t before = scoreDisplay()->getHuidigeScore();
        advance(c.frames);
        answer(true);
        EXPECT_EQ(scoreDisplay()->getHuidigeScore() - before, c.points);
    }
    // One answer before the table plus its five cases; with ten exercises the level is still
    // running.
    EXPECT_EQ(play()->getAantalgoed(), 6);
    EXPECT_EQ(countAudio(AudioEvent::Kind::PlayEffect, "cartoon019.mp3"), 0)
        << "a right answer is silent";
}

TEST_F(PlayScreenTest, TimerShowsMinutesAndSecondsOfTheExercise) {
    startLevel(1);
    EXPECT_EQ(textByTag(play(), TAG_TIMER), std::string(260, '.')) << "made on the first frame";
    // Anchor (1, 0) pins the lower right corner, so a change in text width moves only the left
    // edge.
    EXPECT_EQ(play()->getChildByTag(TAG_TIMER)->getAnchorPoint(), (engine::Vec2{1, 0}));
    EXPECT_EQ(play()->getChildByTag(TAG_TIMER)->getPosition(), (engine::Vec2{310, 410}));
    advance(1);
    EXPECT_EQ(textByTag(play(), TAG_TIMER), "00:00");
    // Seconds are cut, not rounded (59.9 shows 00:59), and minutes wrap at the hour: 3605 s is 60
    // min 5 s, and shows 00:05.
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{59.9f, "00:59"}, {61.0f, "01:01"}, {3605.0f, "00:05"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        answer(false); // a new exercise: its timer starts from zero
        // One exact step of the clock; 3605 s as single frames would be 216300 of them, with
        // rounding adding up.
        tick(c.seconds);
        EXPECT_EQ(textByTag(play(), TAG_TIMER), c.text);
    }
}

TEST_F(PlayScreenTest, TenExercisesEachAnsweredOnceThenCompletion) {
    startLevel(1);
    RekenTafelLayer* layer = play();
    ASSERT_EQ(layer->getSommen().size(), 10u);
    EXPECT_EQ(textByTag(layer, TAG_PROGRESS), "1/10");
    // Stops at nine because the tenth answer completes the level and is checked on its own below.
    for (int i = 0; i < 9; ++i) {
        Som* som = shownSom();
        EXPECT_EQ(textByTag(layer, TAG_QUESTION), som->somString);
        const int choices[3] = {som->getKeuze1(), som->getKeuze2(), som->getKeuze3()};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(textByTag(layer, TAG_CHOICE_1 + k), std::to_string(choices[k]));
        }
        // Even rounds are right: 0, 2, 4, 6 and 8 give five right and four wrong. The last answer
        // makes that 6 and 4.
        answer(i % 2 == 0);
        EXPECT_EQ(som->getGegevenUitkomst() == som->getJuisteUitkomst(), i % 2 == 0);
    }
    EXPECT_EQ(textByTag(layer, TAG_PROGRESS), "10/10");
    EXPECT_EQ(layer->getHuidigesom(), 9);
    EXPECT_FALSE(logged("Klaar"));
    answer(true);
    EXPECT_TRUE(logged("Klaar 9, 10")) << "completion sees the last exercise";
    // The index has gone back to 0 by now, while the log line above still carries 9, so the
    // completion has to be logged before the reset.
    EXPECT_EQ(layer->getHuidigesom(), 0);
    EXPECT_EQ(layer->getAantalgoed(), 6);
    EXPECT_EQ(layer->getAantalfout(), 4);
    for (Som* som : layer->getSommen()) {
        EXPECT_NE(som->getGegevenUitkomst(), Som::kNietBeantwoord) << som->somString;
    }
}

TEST_F(PlayScreenTest, WrongAnswerSoundsAndScoresNothing) {
    startLevel(1);
    // Puts points on the score first, so that a deduction for the wrong answer would show as well.
    answer(true);
    const std::int64_t before = scoreDisplay()->getHuidigeScore();
    Som* som = shownSom();
    answer(false);
    EXPECT_EQ(scoreDisplay()->getHuidigeScore(), before);
    EXPECT_NE(som->getGegevenUitkomst(), som->getJuisteUitkomst());
    EXPECT_EQ(play()->getHuidigesom(), 2) << "a wrong answer still moves on";
    EXPECT_EQ(play()->getAantalfout(), 1);
    // The wrong answer also brings up the next exercise, whose StopMusic and PlayMusic follow the
    // effect. That makes the effect the third event from the end.
    const AudioEvent& last = engine::AudioEngine::getInstance().events().end()[-3];
    EXPECT_EQ(last.kind, AudioEvent::Kind::PlayEffect);
    EXPECT_EQ(last.name, "cartoon019.mp3");
    EXPECT_FALSE(last.loop);
    EXPECT_EQ(last.pitch, 1.0f);
    EXPECT_EQ(last.pan, 0.0f);
    EXPECT_EQ(last.gain, 1.0f);
    EXPECT_EQ(countAudio(AudioEvent::Kind::PlayEffect, "cartoon019.mp3"), 1);
}

TEST_F(PlayScreenTest, EachExerciseRestartsItsMusic) {
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    startLevel(1);
    for (int shown = 1; shown <= 10; ++shown) {
        SCOPED_TRACE(shown);
        // The count runs over the whole level, so music skipped or started twice for one exercise
        // fails here.
        EXPECT_EQ(countAudio(AudioEvent::Kind::PlayMusic, "superstager.mp3"), shown);
        const std::vector<AudioEvent>& events = audio.events();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.end()[-2].kind, AudioEvent::Kind::StopMusic)
            << "stopped first, so it starts over";
        EXPECT_EQ(events.back().kind, AudioEvent::Kind::PlayMusic);
        EXPECT_TRUE(events.back().loop);
        EXPECT_EQ(audio.currentMusic(), "superstager.mp3");
        // The tenth exercise stays unanswered, because completing the level would lead on to
        // something other than a next exercise.
        if (shown < 10) {
            answer(true);
        }
    }
}

TEST_F(PlayScreenTest, KeypadLevelHasNoAnswerButtonsAndHiddenChoices) {
    startLevel(2);
    ASSERT_TRUE(play()->isMetKeyboard());
    EXPECT_TRUE(answerButtons(play()).empty());
    for (int k = 0; k < 3; ++k) {
        const engine::Node* choice = play()->getChildByTag(TAG_CHOICE_1 + k);
        ASSERT_NE(choice, nullptr) << "made in both modes";
        EXPECT_FALSE(choice->isVisible());
    }
    EXPECT_TRUE(logged("Start reken keyb"));
    // The key points used by answer hold only for a keypad at rest at (0, 0).
    waitForKeypad();
    EXPECT_EQ(keypad()->getPosition(), (engine::Vec2{0, 0}));
    answer(true);
    // Compares pointers: the exercise now shown must be the second object of the set itself.
    EXPECT_EQ(shownSom(), play()->getSommen().at(1))
        << "the keypad's number answered the first exercise";
    EXPECT_EQ(play()->getSommen().at(0)->getGegevenUitkomst(),
              play()->getSommen().at(0)->getJuisteUitkomst());
}

TEST_F(PlayScreenTest, ChoiceLevelParksTheKeypadUnderTheScreen) {
    startLevel(1);
    ASSERT_FALSE(play()->isMetKeyboard());
    const std::vector<engine::ImageMenuItem*> buttons = answerButtons(play());
    ASSERT_EQ(buttons.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        // Button k and label k must share position k, since answer reads choice k from the Som and
        // presses CHOICE_BUTTONS[k].
        EXPECT_EQ(buttons[static_cast<std::size_t>(k)]->getPosition(), CHOICE_BUTTONS[k]);
        EXPECT_EQ(play()->getChildByTag(TAG_CHOICE_1 + k)->getPosition(), CHOICE_BUTTONS[k]);
        EXPECT_TRUE(play()->getChildByTag(TAG_CHOICE_1 + k)->isVisible());
    }
    advance(60);
    EXPECT_EQ(keypad()->getPosition(), (engine::Vec2{0, -480}));
    // No running action means the keypad rests there and is not caught halfway through a slide.
    EXPECT_EQ(keypad()->getNumberOfRunningActions(), 0u);
}

// Leaving through the exit button: straight to the results, whatever exercise is shown.
TEST_F(PlayScreenTest, ExitLeadsToTheResultsWithoutRating) {
    // None of the cases reaches ten answers, so the level is never completed; 9 leaves from the
    // last exercise. Level 2 repeats that with the keypad.
    const struct {
        int level;
        int answered;
    } cases[] = {{1, 0}, {1, 4}, {1, 9}, {2, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << ", " << c.answered << " answered");
        startLevel(c.level);
        const engine::ImageMenuItem* exit = exitButton(play());
        ASSERT_NE(exit, nullptr) << "the play screen offers the exit button";
        EXPECT_EQ(exit->getPosition(), EXIT_BUTTON);
        EXPECT_EQ(exit->getPressedImageName(), "exit2.png");
        answerMany(c.answered);
        // Drops the sounds of the answers, so the counts below cover only the way out.
        engine::AudioEngine::getInstance().clearEvents();
        // Copied before the tap, so the exercises can still be compared after the play layer has
        // given way to the results.
        const engine::RefVector<Som> played = play()->getSommen();
        tap(EXIT_BUTTON);
        EXPECT_EQ(countAudio(AudioEvent::Kind::PlayEffect, "button_push.mp3"), 1);
        EXPECT_EQ(countAudio(AudioEvent::Kind::PlayEffect, "kidscheering.mp3"), 0);
        settle();
        ASSERT_NE(results(), nullptr);
        EXPECT_EQ(results()->getSommen().size(), 10u);
        EXPECT_EQ(results()->getSommen().at(0), played.at(0)) << "the same exercises, shared";
        EXPECT_EQ(status()->getHighScoreLevel(c.level), 0) << "no high score offered";
        EXPECT_EQ(status()->getAantalStarsLevel(c.level), 0);
        EXPECT_EQ(status()->getUnlockLevel(), 1);
        // The keys on disk count levels from zero: level 1 is stored under "highscore0".
        EXPECT_FALSE(settingOnDiskExists("highscore" + std::to_string(c.level - 1)));
        EXPECT_FALSE(settingOnDiskExists("unlocklevel"));
    }
}

// A start level without exercises: nothing to show, nothing indexed, the way out still works.
TEST_F(PlayScreenTest, EmptyExerciseSetShowsNothingAndCanBeLeft) {
    for (int level : {0, 91}) {
        SCOPED_TRACE(level);
        // Without this the second round could pass on log lines left by the first.
        clearLog();
        startLevel(level);
        advance(2);
        ASSERT_TRUE(play()->getSommen().empty());
        EXPECT_TRUE(logged("geen som 0 in een set van 0"));
        for (int tag = TAG_PROGRESS; tag <= TAG_CHOICE_1 + 2; ++tag) {
            EXPECT_EQ(play()->getChildByTag(tag), nullptr) << "tag " << tag;
        }
        // Keys 2 and 5 stand at (160, 220) and (160, 170), so y 195 lies midway between them.
        press({160, 195}); // the second answer button, between two keys of the keypad
        // OK without any digit hands over 0, which is the ignored answer looked for in the log
        // below.
        pressKey(RekenKeyLayer::KEY_OK);
        EXPECT_TRUE(logged("keuze 2 genegeerd"));
        EXPECT_TRUE(logged("antwoord 0 genegeerd"));
        EXPECT_EQ(play()->getAantalgoed() + play()->getAantalfout(), 0);
        tap(EXIT_BUTTON);
        settle();
        ASSERT_NE(results(), nullptr);
        EXPECT_EQ(results()->getSommen().size(), 0u);
    }
}

} // namespace
