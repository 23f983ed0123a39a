#include "ReportFixture.h"

#include "game/LevelCatalogue.h"

namespace {

constexpr std::int64_t HOUR = 3600000;
constexpr std::int64_t DAY = 24 * HOUR;
// 2026-12-20 12:00 UTC; the child lives at UTC+1, so it is 13:00 there.
constexpr std::int64_t NOW = 1797768000000;
constexpr int OFFSET = 60;

PracticeAnswer answerAt(std::int64_t at, int level, int exercise, int operation, int first,
                        int second, int result, bool right, double seconds) {
    PracticeAnswer a;
    a.answeredAtMillis = at;
    a.utcOffsetMinutes = OFFSET;
    a.level = level;
    a.exercise = exercise;
    a.operation = operation;
    a.first = first;
    a.second = second;
    a.correctResult = result;
    a.givenAnswer = right ? result : result + 1;
    a.right = right;
    a.seconds = seconds;
    a.keypad = level % 2 == 0;
    return a;
}

} // namespace

ReportFixture ReportFixture::make() {
    constexpr int ADD = LevelCatalogue::Addition, SUB = LevelCatalogue::Subtraction;
    constexpr int MUL = LevelCatalogue::Multiplication, DIV = LevelCatalogue::Division;
    ReportFixture f;
    f.now = {NOW, OFFSET};
    f.answers = {
        // 40 days ago: too old for the facts to practise, still in the grid.
        answerAt(NOW - 40 * DAY, 15, 1, SUB, 12, 5, 7, false, 3.0),
        // 29 days ago, the window's first day: right every time but slow (median 7 s).
        answerAt(NOW - 29 * DAY, 41, 1, MUL, 9, 6, 54, true, 7.0),
        answerAt(NOW - 29 * DAY + 1000, 41, 2, MUL, 9, 6, 54, true, 8.0),
        answerAt(NOW - 29 * DAY + 2000, 41, 3, MUL, 9, 6, 54, true, 6.5),
        answerAt(NOW - 3 * DAY, 15, 2, SUB, 12, 5, 7, true, 2.0),
        answerAt(NOW - 2 * DAY, 85, 1, DIV, 56, 7, 8, false, 4.0),
        // 8 x 7: right half the time, median of 2, 3, 5 and 9 s.
        answerAt(NOW - DAY, 47, 1, MUL, 8, 7, 56, true, 3.0),
        answerAt(NOW - DAY + 1000, 47, 2, MUL, 8, 7, 56, false, 9.0),
        answerAt(NOW - DAY + 2000, 47, 1, MUL, 8, 7, 56, true, 2.0),
        answerAt(NOW - DAY + 3000, 47, 2, MUL, 8, 7, 56, false, 5.0),
        // 23:30 UTC yesterday is 00:30 today where the child lives.
        answerAt(NOW - 12 * HOUR - 30 * 60000, 3, 1, ADD, 3, 4, 7, true, 1.0),
        answerAt(NOW - 2 * HOUR, 33, 1, MUL, 3, 4, 12, true, 1.0),
        answerAt(NOW - 2 * HOUR + 1000, 33, 2, MUL, 3, 4, 12, true, 1.5),
        // The table of 11 has no column in the 1 to 10 grid.
        answerAt(NOW - HOUR, 61, 1, MUL, 5, 11, 55, false, 3.0),
    };
    f.exits = {{NOW - DAY + 4000, OFFSET, 47, 0}, {NOW - DAY + 5000, OFFSET, 47, 2}};
    f.progress = {{"starsperlevel46", 2},
                  {"highscore46", 250},
                  {"starsperlevel0", 3},
                  {"highscore0", 290},
                  {"unlocklevel", 48}};
    return f;
}
