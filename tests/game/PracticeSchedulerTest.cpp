/*
 * Tests how a history of answers is turned into a box and a due day for each fact, and how a
 * practice round of ten is put together from them. The helpers build answers and clock times from
 * plain day numbers, so each test can place an answer exactly on, before or after a due day. The
 * first tests check the boxes alone; the later ones pass the same kind of history to chooseRound
 * and compare the order of the facts, which goes from due to new to least recently seen.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "game/LevelCatalogue.h"
#include "game/PracticeScheduler.h"

namespace {

using Fact = LevelCatalogue::Fact;
// Milliseconds in 64 bits: day 100 is already 8,640,000,000, more than a 32-bit int can hold.
constexpr std::int64_t DAY = 24LL * 60 * 60 * 1000;
constexpr std::int64_t HOUR = 60LL * 60 * 1000;
constexpr int PLUS = LevelCatalogue::Addition;
constexpr int TIMES = LevelCatalogue::Multiplication;

struct Try {
    bool right;
    double seconds;
};

// A wrong answer is given as the correct result plus one, so givenAnswer and right agree. An
// operation other than TIMES is worked out as an addition.
PracticeAnswer answer(int operation, int first, int second, bool right, double seconds,
                      std::int64_t day, int hour = 10) {
    PracticeAnswer a;
    a.answeredAtMillis = day * DAY + hour * HOUR;
    a.operation = operation;
    a.first = first;
    a.second = second;
    a.correctResult = operation == TIMES ? first * second : first + second;
    a.givenAnswer = right ? a.correctResult : a.correctResult + 1;
    a.right = right;
    a.seconds = seconds;
    return a;
}

// The default of 12 o'clock lies after the 10 o'clock of answer, so a round chosen on the day of
// an answer comes later than that answer.
engine::WallTime onDay(std::int64_t day, int hour = 12) {
    return {day * DAY + hour * HOUR, 0};
}

Fact plus(int first, int second) {
    return {PLUS, first, second, first + second};
}

void expectNoFactTwice(const std::vector<Fact>& round) {
    std::set<std::tuple<int, int, int>> seen;
    for (const Fact& f : round) {
        EXPECT_TRUE(seen.insert({f.operation, f.first, f.second}).second)
            << f.first << " op " << f.second << " twice";
    }
}

// A right answer within 5.0 s moves a due fact up one box, a slower one leaves it where it is, and
// a wrong one sends it back to box 1. Two fast answers and a slow one therefore go 2, 3, 3.
TEST(PracticeSchedulerTest, BoxFollowsTheAnswersOfAFact) {
    struct Case {
        const char* what;
        std::vector<Try> tries;
        int box;
    };
    const Case cases[] = {
        {"wrong", {{false, 2}}, 1},
        {"fast right", {{true, 2}}, 2},
        {"right at the target time", {{true, 5.0}}, 2},
        {"slow right", {{true, 5.01}}, 1},
        {"two fast, then slow", {{true, 1}, {true, 1}, {true, 9}}, 3},
        {"three fast, then wrong", {{true, 1}, {true, 1}, {true, 1}, {false, 1}}, 1},
        {"wrong, then fast", {{false, 1}, {true, 1}}, 2},
        {"never beyond box 5", std::vector<Try>(8, {true, 1}), 5},
    };
    for (const Case& c : cases) {
        // Two weeks apart: every answer comes when the fact is due.
        std::vector<PracticeAnswer> history;
        int day = 100;
        for (const Try& t : c.tries) {
            history.push_back(answer(PLUS, 2, 3, t.right, t.seconds, day));
            day += 14;
        }
        const auto boxes = PracticeScheduler::boxes(history);
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].box, c.box) << c.what;
        EXPECT_EQ(boxes[0].lastSeenMillis, history.back().answeredAtMillis) << c.what;
    }
}

// An early right answer changes neither the box nor the due day. In the last case day 100 gives
// box 2, due 101; day 101 gives box 3, due 104; the answer on day 103 is early, so 104 stands
// instead of becoming 106. Box 1 is due the same day, which is why wrong and then right on day 100
// does reach box 2.
TEST(PracticeSchedulerTest, ARightAnswerBeforeTheFactIsDueKeepsItsBox) {
    struct Case {
        const char* what;
        std::vector<std::pair<Try, int>> tries; // an answer and its day
        int box;
        int dueDay;
    };
    const Case cases[] = {
        {"a level replayed the same day",
         {{{true, 1}, 100}, {{true, 1}, 100}, {{true, 1}, 100}},
         2,
         101},
        {"wrong the same day still drops", {{{true, 1}, 100}, {{false, 1}, 100}}, 1, 100},
        {"wrong, then right the same day", {{{false, 1}, 100}, {{true, 1}, 100}}, 2, 101},
        {"on its due day it moves up", {{{true, 1}, 100}, {{true, 1}, 101}}, 3, 104},
        {"a day early in box 3", {{{true, 1}, 100}, {{true, 1}, 101}, {{true, 1}, 103}}, 3, 104},
    };
    for (const Case& c : cases) {
        std::vector<PracticeAnswer> history;
        for (const auto& [t, day] : c.tries) {
            history.push_back(answer(PLUS, 2, 3, t.right, t.seconds, day));
        }
        const auto boxes = PracticeScheduler::boxes(history);
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].box, c.box) << c.what;
        EXPECT_EQ(boxes[0].dueDay, c.dueDay) << c.what;
    }
}

TEST(PracticeSchedulerTest, DueAfterTheDaysOfItsBox) {
    const int dueAfter[] = {0, 1, 3, 7, 14};
    for (int box = 1; box <= PracticeScheduler::BOX_COUNT; ++box) {
        // box - 1 fast answers, each when due, bring a fact to the box; the last is on day 100.
        std::vector<PracticeAnswer> history;
        if (box == 1) {
            history.push_back(answer(PLUS, 1, 1, false, 1, 100));
        }
        for (int i = 1; i < box; ++i) {
            // For box 3 this gives days 86 and 100. Gaps of 14 days are at least as long as the
            // wait of any box, so every answer counts as due.
            history.push_back(answer(PLUS, 1, 1, true, 1, 100 - 14 * (box - 1 - i)));
        }
        ASSERT_EQ(PracticeScheduler::boxes(history).at(0).box, box);
        // Every other fact of level 1 learnt long ago and not due: only this one can be.
        std::vector<PracticeAnswer> all;
        for (const Fact& f : LevelCatalogue::facts(1)) {
            if (!(f == plus(1, 1))) {
                for (int i = 0; i < 5; ++i) {
                    // Days 41, 56, 71, 86 and 101: four answers reach box 5 and the fifth holds it
                    // there. The next due day is 115, one past the latest day tried here, 114.
                    all.push_back(answer(PLUS, f.first, f.second, true, 1, 41 + 15 * i));
                }
            }
        }
        all.insert(all.end(), history.begin(), history.end());
        const int due = 100 + dueAfter[box - 1];
        // Box 1 is due on the day of the answer itself, so it has no day early to try.
        if (dueAfter[box - 1] > 0) {
            // With nothing due and nothing new the round is empty: facts that are not due fill up
            // a round but do not start one.
            EXPECT_TRUE(PracticeScheduler::chooseRound(all, 1, onDay(due - 1)).empty())
                << "box " << box << " a day early";
        }
        const auto round = PracticeScheduler::chooseRound(all, 1, onDay(due));
        ASSERT_FALSE(round.empty()) << "box " << box << " on its day";
        EXPECT_EQ(round[0], plus(1, 1)) << "box " << box;
        EXPECT_EQ(round.size(), 10u) << "filled up with the least recently seen";
    }
}

// The box weighs more than the delay: 1 + 2 in box 1, due on day 99, comes before 3 + 1 in box 2,
// which has been due since day 97.
TEST(PracticeSchedulerTest, DueFactsLowestBoxThenLongestOverdueFirst) {
    const std::vector<PracticeAnswer> history = {
        answer(PLUS, 2, 2, true, 1, 95),  answer(PLUS, 2, 2, true, 1, 96), // box 3, due 99
        answer(PLUS, 3, 1, true, 1, 96),                                   // box 2, due 97
        answer(PLUS, 1, 2, false, 1, 99),                                  // box 1, due 99
        answer(PLUS, 4, 1, true, 1, 98),                                   // box 2, due 99
        answer(PLUS, 1, 3, false, 1, 97),                                  // box 1, due 97
        answer(PLUS, 1, 1, true, 1, 100),                                  // box 2, not due
    };
    const auto round = PracticeScheduler::chooseRound(history, 1, onDay(100));
    const std::vector<Fact> start(round.begin(), round.begin() + 5);
    EXPECT_EQ(start,
              (std::vector<Fact>{plus(1, 3), plus(1, 2), plus(3, 1), plus(4, 1), plus(2, 2)}));
    // Then the facts of level 1 never answered, in catalogue order, and last the one not due.
    EXPECT_EQ(std::vector<Fact>(round.begin() + 5, round.end()),
              (std::vector<Fact>{plus(1, 4), plus(2, 1), plus(2, 3), plus(3, 2), plus(1, 1)}));
}

TEST(PracticeSchedulerTest, FillsUpWithNewFactsOfTheUnlockedLevelsThenTheLeastRecentlySeen) {
    // No history: level 1, in catalogue order.
    EXPECT_EQ(PracticeScheduler::chooseRound({}, 1, onDay(100)), LevelCatalogue::facts(1));
    // Unlock level 0 is treated as level 1.
    EXPECT_EQ(PracticeScheduler::chooseRound({}, 0, onDay(100)), LevelCatalogue::facts(1));

    // Level 1 all seen and not due, one wrong answer: the wrong one, then level 3's new facts.
    std::vector<PracticeAnswer> history;
    for (const Fact& f : LevelCatalogue::facts(1)) {
        history.push_back(answer(PLUS, f.first, f.second, true, 1, 100));
    }
    // This second answer on the same day drops 3 + 2 from box 2 to box 1, which makes it due at
    // once.
    history.push_back(answer(PLUS, 3, 2, false, 1, 100));
    const auto round = PracticeScheduler::chooseRound(history, 3, onDay(100));
    ASSERT_EQ(round.size(), 10u);
    EXPECT_EQ(round[0], plus(3, 2));
    std::vector<Fact> newOfLevel3;
    for (const Fact& f : LevelCatalogue::facts(3)) {
        // Sums up to 5 belong to level 1 and have been seen already. Nine is what remains of the
        // round of ten after the wrong fact.
        if (f.first + f.second > 5 && newOfLevel3.size() < 9) {
            newOfLevel3.push_back(f);
        }
    }
    EXPECT_EQ(std::vector<Fact>(round.begin() + 1, round.end()), newOfLevel3);

    // One new fact and nothing due: the new one, then the rest by when they were last seen.
    std::vector<PracticeAnswer> seen;
    const auto level1 = LevelCatalogue::facts(1);
    for (std::size_t i = 1; i < level1.size(); ++i) {
        // The hours run backwards, from 19 for the second fact to 11 for the tenth, so the last
        // fact in the catalogue was seen longest ago. All are in box 2 and due on day 101, hence
        // not due in the round at 23 o'clock.
        seen.push_back(answer(PLUS, level1[i].first, level1[i].second, true, 1, 100,
                              static_cast<int>(20 - i)));
    }
    const auto filled = PracticeScheduler::chooseRound(seen, 1, onDay(100, 23));
    std::vector<Fact> expected{level1[0]};
    // Stops at 1, because fact 0 is the new one and already leads the list.
    for (std::size_t i = level1.size() - 1; i >= 1; --i) {
        expected.push_back(level1[i]);
    }
    EXPECT_EQ(filled, expected);
}

TEST(PracticeSchedulerTest, NeverBeyondTheUnlockLevelNorAFactTwice) {
    std::vector<PracticeAnswer> history;
    for (int i = 0; i < 6; ++i) {
        // Answered wrong and so due, 7 x 8 would belong in every round here if the unlock level
        // did not hold it back. The six repeats of each fact must still give one entry.
        history.push_back(answer(TIMES, 7, 8, false, 1, 100, 11)); // a fact of level 49 on
        history.push_back(answer(PLUS, 2, 2, false, 1, 100));
    }
    for (int unlock : {1, 2, 4, 40}) {
        const auto round = PracticeScheduler::chooseRound(history, unlock, onDay(100));
        ASSERT_EQ(round.size(), 10u) << unlock;
        EXPECT_EQ(round[0], plus(2, 2));
        expectNoFactTwice(round);
        for (const Fact& f : round) {
            EXPECT_EQ(f.operation == TIMES && f.second == 8, false) << "unlock " << unlock;
        }
    }
    // From level 49 on 7 x 8 may appear, and being due it goes before all the new facts.
    const auto with49 = PracticeScheduler::chooseRound(history, 49, onDay(100));
    EXPECT_EQ(with49[1], (Fact{TIMES, 7, 8, 56}));
    expectNoFactTwice(with49);
}

// The offset is in minutes: 23:00 plus 60 reaches day 101, and 1:00 minus 120 falls back to day
// 99. The last case needs rounding down, since plain integer division would put -1 ms on day 0.
TEST(PracticeSchedulerTest, DaysAreTheLocalDaysOfEachAnswer) {
    EXPECT_EQ(PracticeScheduler::localDay(100 * DAY + 23 * HOUR, 0), 100);
    EXPECT_EQ(PracticeScheduler::localDay(100 * DAY + 23 * HOUR, 60), 101);
    EXPECT_EQ(PracticeScheduler::localDay(100 * DAY + 1 * HOUR, -120), 99);
    EXPECT_EQ(PracticeScheduler::localDay(-1, 0), -1);
}

} // namespace
