// What the play screen hands the practice history: every answer with its fact, result, time
// and input, stamped by the wall clock; a level left early; and nothing the player sees changes.

#include <memory>

#include "PlayHelpers.h"
#include "engine/services/WallClock.h"
#include "game/LevelCatalogue.h"
#include "game/PracticeHistory.h"
#include "game/Status.h"

namespace {

// Shared between the test and the backend: the backend is moved into PracticeHistory, so the test
// keeps its own pointer to read what arrived.
struct Recorded {
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
};

class RecordingBackend : public PracticeHistoryBackend {
public:
    explicit RecordingBackend(std::shared_ptr<Recorded> into) : recorded(std::move(into)) {}
    bool recordAnswer(const PracticeAnswer& answer) override {
        recorded->answers.push_back(answer);
        return true;
    }
    bool recordExit(const LevelExit& exit) override {
        recorded->exits.push_back(exit);
        return true;
    }

private:
    std::shared_ptr<Recorded> recorded;
};

// Returns false for each record, which the history takes as a lost one; the recording backend
// above returns true.
class FailingBackend : public PracticeHistoryBackend {
public:
    bool recordAnswer(const PracticeAnswer&) override { return false; }
    bool recordExit(const LevelExit&) override { return false; }
};

// In milliseconds, hence the factor of 60000 per minute below; the offset from UTC is in minutes.
constexpr std::int64_t CLOCK_START = 1766500000000; // an evening in December 2025
constexpr int CLOCK_OFFSET = 60;

class PracticeHistoryTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // The wall clock moves only when the test says so, a minute per answer.
        engine::WallClock::getInstance().setSource([this] {
            // Reads clockMinutes at each call, so a test moves the clock by setting the field: 7
            // gives CLOCK_START + 420000.
            return engine::WallTime{CLOCK_START + 60000 * clockMinutes, CLOCK_OFFSET};
        });
        launch("en");
        PracticeHistory::getInstance().setBackend(std::make_unique<RecordingBackend>(recorded));
    }
    void TearDown() override {
        // The source captures this test object, and the clock is a singleton that outlives it, so
        // the source must be dropped before the object goes.
        engine::WallClock::getInstance().setSource({});
        PlayFixture::TearDown();
    }

    std::shared_ptr<Recorded> recorded = std::make_shared<Recorded>();
    int clockMinutes = 0;
};

TEST_F(PracticeHistoryTest, EveryAnswerIsRecordedWithItsFactTimeAndInput) {
    struct Case {
        int level;
        int operation;
        bool keypad;
    };
    // Covers both kinds of input and three operations; the keypad flag must match the way the
    // level asks for its answers.
    for (const Case c :
         {Case{1, LevelCatalogue::Addition, false}, Case{26, LevelCatalogue::Multiplication, true},
          Case{67, LevelCatalogue::Division, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        recorded->answers.clear();
        startLevel(c.level);
        for (int i = 0; i < 10; ++i) {
            // The facts are read before answering, because afterwards shownSom gives the next
            // exercise.
            const Som* som = shownSom();
            const int first = som->getEerste(), second = som->getTweede();
            const int correct = som->getJuisteUitkomst();
            if (c.keypad) {
                // The slide is waited out here, and answer is told not to wait, so that no more
                // frames pass between the counted ones and the answer.
                waitForKeypad();
            }
            // From 30 frames (0.5 s) up to 84 (1.4 s). As each wait differs, a time running on
            // from the previous exercise would break the upper bound.
            advance(30 + 6 * i); // the time the score counts starts with the exercise
            clockMinutes = i;
            // Wrong at 0, 3, 6 and 9, so the level both starts and ends with a wrong answer.
            answer(i % 3 != 0, false);
            ASSERT_EQ(recorded->answers.size(), static_cast<std::size_t>(i + 1));
            const PracticeAnswer& a = recorded->answers.back();
            EXPECT_EQ(a.level, c.level);
            EXPECT_EQ(a.exercise, i + 1);
            EXPECT_EQ(a.operation, c.operation);
            EXPECT_EQ(a.first, first);
            EXPECT_EQ(a.second, second);
            EXPECT_EQ(a.correctResult, correct);
            EXPECT_EQ(a.right, i % 3 != 0);
            EXPECT_EQ(a.right, a.givenAnswer == correct);
            EXPECT_EQ(a.keypad, c.keypad);
            EXPECT_EQ(a.answeredAtMillis, CLOCK_START + 60000 * i);
            EXPECT_EQ(a.utcOffsetMinutes, CLOCK_OFFSET);
            // The frames waited, plus the level's first frame and the keypad's slide.
            const double waited = (30 + 6 * i) / 60.0;
            EXPECT_GE(a.seconds, waited - 1e-3);
            // For the last exercise of a choice level, 84 frames are 1.4 s and the limit is 1.425
            // s. The keypad gets a full second for its slide, and the lower bound gives 1 ms for
            // float rounding.
            EXPECT_LT(a.seconds, waited + (c.keypad ? 1.0 : 1.5 / 60));
        }
        EXPECT_TRUE(play()->isAfgelopen());
        EXPECT_TRUE(recorded->exits.empty()) << "a finished level was not left early";
    }
}

TEST_F(PracticeHistoryTest, LeavingThroughTheExitButtonIsRecordedOnce) {
    startLevel(1);
    answerMany(3);
    clockMinutes = 7;
    // No frame passes between the two presses, so the second arrives before the screen can change
    // and must not add another exit.
    press(EXIT_BUTTON);
    press(EXIT_BUTTON);
    ASSERT_EQ(recorded->exits.size(), 1u);
    EXPECT_EQ(recorded->exits[0].level, 1);
    EXPECT_EQ(recorded->exits[0].answered, 3);
    EXPECT_EQ(recorded->exits[0].leftAtMillis, CLOCK_START + 7 * 60000);
    // The fourth exercise was on screen but unanswered, and leaving must not record an answer for
    // it.
    EXPECT_EQ(recorded->answers.size(), 3u);
}

TEST_F(PracticeHistoryTest, ALostRecordIsLoggedAndTheLevelPlaysOn) {
    // Takes the place of the recording backend from SetUp, and has to be in before the first
    // answer.
    PracticeHistory::getInstance().setBackend(std::make_unique<FailingBackend>());
    startLevel(1);
    answerMany(10);
    // One line for each lost answer: a failure must neither silence the later ones nor stop the
    // level.
    EXPECT_EQ(countLogged("History: the answer to level 1 could not be recorded"), 10);
    EXPECT_TRUE(play()->isAfgelopen());
    EXPECT_EQ(play()->getAantalgoed(), 10);
    EXPECT_GT(status()->getHighScoreLevel(1), 0) << "the progress is kept as always";
}

} // namespace
