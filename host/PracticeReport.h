#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/services/WallClock.h"
#include "game/LevelExit.h"
#include "game/PracticeAnswer.h"

// What a parent reads from the practice history: the levels with their stars, scores and
// plays; every fact's accuracy and median time per operation; the facts to practise; the
// practice of the last days. One aggregation for every host; toJson() feeds the report page.
class PracticeReport {
public:
    static constexpr int RECENT_DAYS = 30;
    static constexpr int FACTS_TO_PRACTISE = 10;
    // A fact answered right every time still needs practice when its median is this slow.
    static constexpr double SLOW_SECONDS = 6.0;

    struct Level {
        int level = 0;
        int stars = 0;
        int highScore = 0;
        int plays = 0; // started: first exercise answered, or left before it
        int answers = 0;
        int right = 0;
    };
    struct Cell {
        int row = 0;
        int column = 0;
        int attempts = 0;
        int right = 0;
        double medianSeconds = 0;
        int box = 0; // the practice box, 1 … 5 (5: learnt)
    };
    // One operation's table. Multiplication: rows are the table (second operand), columns the
    // first. Division: rows the divisor, columns the quotient. Addition and subtraction: rows
    // the first operand, columns the second, over the ranges the level catalogue uses.
    struct Grid {
        int operation = 0;
        std::vector<int> rows;
        std::vector<int> columns;
        std::vector<Cell> cells; // only the facts that were answered, by row then column
    };
    struct Fact {
        int operation = 0;
        int first = 0;
        int second = 0;
        int correctResult = 0;
        int attempts = 0;
        int wrong = 0;
        double medianSeconds = 0;
    };
    struct Day {
        std::string date; // local, YYYY-MM-DD
        int answers = 0;
        double minutes = 0;
        int practiceRounds = 0;
    };
    // A fact whose practice box is higher now than a week ago (a fact first answered since
    // then counts from box 1).
    struct MovedUp {
        int operation = 0;
        int first = 0;
        int second = 0;
        int correctResult = 0;
        int fromBox = 0;
        int toBox = 0;
    };
    static constexpr int MOVED_UP_DAYS = 7;

    // The progress file's values (keys as the game stores them) give the stars and scores;
    // "now" decides which days are recent.
    static PracticeReport compute(const std::vector<PracticeAnswer>& answers,
                                  const std::vector<LevelExit>& exits,
                                  const std::map<std::string, int>& progress, engine::WallTime now);

    std::string toJson() const;

    static double median(std::vector<double> values);
    // The local day number (days since 1970-01-01) and its date text.
    static std::int64_t localDay(std::int64_t unixMillis, int utcOffsetMinutes);
    static std::string dateOfDay(std::int64_t day);

    std::vector<Level> levels;
    std::vector<Grid> grids;
    std::vector<Fact> toPractise;
    std::vector<Day> days; // the last RECENT_DAYS, oldest first, today last
    std::vector<MovedUp> movedUp;
    int learntFacts = 0;
    int totalAnswers = 0;
    int totalRight = 0;
    int exitsEarly = 0;
    double totalMinutes = 0;
    std::string firstDate;
    std::string lastDate;
    std::string generatedDate;
};
