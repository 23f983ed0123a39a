/*
 * Turns stored answers, level exits and progress values into one report, all within compute(),
 * which keeps nothing between calls. The answers are walked several times, for levels, grid cells,
 * recent days and single facts, with a tally gathering counts and times where a median is needed.
 * The scheduler's boxes are worked out once for all answers and then shared by the grids, the
 * moved-up list and the learnt count, so the grids must exist before boxes are marked in them. An
 * answer's day comes from its own time offset, while today comes from the clock's.
 */
#include "host/PracticeReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <tuple>

#include "game/LevelCatalogue.h"
#include "game/PracticeScheduler.h"

namespace {

constexpr std::int64_t MILLIS_PER_DAY = 86400000;
constexpr int TABLE_SIZE = 10;
// 0000-01-01 and 9999-12-31 as day numbers: every date shown has four digits.
constexpr std::int64_t FIRST_DAY = -719528;
constexpr std::int64_t LAST_DAY = 2932896;

int valueOf(const std::map<std::string, int>& values, const std::string& key) {
    const auto found = values.find(key);
    return found != values.end() ? found->second : 0;
}

// Both ends are included and the values ascend, which contains() relies on; from above to gives an
// empty list.
std::vector<int> range(int from, int to) {
    std::vector<int> values;
    for (int v = from; v <= to; ++v) {
        values.push_back(v);
    }
    return values;
}

// The operands the level catalogue asks for an operation: the first's range as rows, the
// second's as columns, each over all of the operation's levels.
void catalogueRanges(int operation, std::vector<int>& rows, std::vector<int>& columns) {
    // The first matching level seeds the bounds, since starting from zeros would pull every
    // minimum down to 0. Levels asking 1 to 5 and 8 to 10 give rows 1 to 10, with 6 and 7 in
    // between. An operation without levels gets no rows or columns.
    bool found = false;
    LevelCatalogue::Level all{};
    for (int level = 1; level <= LevelCatalogue::LEVEL_COUNT; ++level) {
        const LevelCatalogue::Level* asked = LevelCatalogue::level(level);
        if (asked == nullptr || asked->operation != operation) {
            continue;
        }
        if (!found) {
            all = *asked;
            found = true;
        }
        all.firstFrom = std::min(all.firstFrom, asked->firstFrom);
        all.firstTo = std::max(all.firstTo, asked->firstTo);
        all.secondFrom = std::min(all.secondFrom, asked->secondFrom);
        all.secondTo = std::max(all.secondTo, asked->secondTo);
    }
    rows = found ? range(all.firstFrom, all.firstTo) : std::vector<int>{};
    columns = found ? range(all.secondFrom, all.secondTo) : std::vector<int>{};
}

// Where an answer sits in its operation's grid.
std::pair<int, int> gridPlace(const PracticeAnswer& a) {
    // Tables are laid out by their table number: 3 x 7 sits in row 7, column 3, and 42 : 6 in row
    // 6, column 7, its result. Using the result keeps division within the same ten by ten grid;
    // the dividend 42 would fall outside it.
    switch (a.operation) {
    case LevelCatalogue::Multiplication:
        return {a.second, a.first};
    case LevelCatalogue::Division:
        return {a.second, a.correctResult};
    default:
        return {a.first, a.second};
    }
}

PracticeReport::Grid emptyGrid(int operation) {
    PracticeReport::Grid grid;
    grid.operation = operation;
    if (operation == LevelCatalogue::Multiplication || operation == LevelCatalogue::Division) {
        grid.rows = range(1, TABLE_SIZE);
        grid.columns = range(1, TABLE_SIZE);
    } else {
        catalogueRanges(operation, grid.rows, grid.columns);
    }
    return grid;
}

// A binary search, so the values must be in ascending order.
bool contains(const std::vector<int>& values, int value) {
    return std::binary_search(values.begin(), values.end(), value);
}

// The attempts gathered for one cell or fact. Each time is kept, not a running sum, because a
// median needs them all. Makers of cells and facts move the times out at the end, after which the
// tally is used up.
struct Tally {
    int attempts = 0;
    int right = 0;
    int correctResult = 0;
    std::vector<double> seconds;

    void add(const PracticeAnswer& a) {
        ++attempts;
        right += a.right ? 1 : 0;
        correctResult = a.correctResult;
        seconds.push_back(a.seconds);
    }
};

using FactKey = std::tuple<int, int, int>; // operation, first, second

std::vector<PracticeReport::Grid> makeGrids(const std::vector<PracticeAnswer>& answers) {
    std::vector<PracticeReport::Grid> grids;
    for (int operation = LevelCatalogue::Addition; operation <= LevelCatalogue::Division;
         ++operation) {
        PracticeReport::Grid grid = emptyGrid(operation);
        std::map<std::pair<int, int>, Tally> tallies;
        for (const PracticeAnswer& a : answers) {
            const std::pair<int, int> place = gridPlace(a);
            // Answers outside the grid's rows or columns are left out of the grid, though they
            // still count in the levels, days and totals.
            if (a.operation == operation && contains(grid.rows, place.first) &&
                contains(grid.columns, place.second)) {
                tallies[place].add(a);
            }
        }
        // Only places with at least one answer become cells, and the map's order puts them by row
        // and then by column.
        for (auto& [place, tally] : tallies) {
            grid.cells.push_back({place.first, place.second, tally.attempts, tally.right,
                                  PracticeReport::median(std::move(tally.seconds))});
        }
        grids.push_back(std::move(grid));
    }
    return grids;
}

// Lists the facts that went wrong or slowly since the given day. One wrong answer is enough to be
// listed; a fact with none must have a median time of at least SLOW_SECONDS.
std::vector<PracticeReport::Fact> factsToPractise(const std::vector<PracticeAnswer>& answers,
                                                  std::int64_t firstRecentDay) {
    std::map<FactKey, Tally> tallies;
    for (const PracticeAnswer& a : answers) {
        // A fact of an operation the game does not know cannot be shown to practise.
        if (LevelCatalogue::operationName(a.operation) != nullptr &&
            PracticeReport::localDay(a.answeredAtMillis, a.utcOffsetMinutes) >= firstRecentDay) {
            tallies[{a.operation, a.first, a.second}].add(a);
        }
    }
    std::vector<PracticeReport::Fact> facts;
    for (auto& [key, tally] : tallies) {
        PracticeReport::Fact fact{std::get<0>(key),
                                  std::get<1>(key),
                                  std::get<2>(key),
                                  tally.correctResult,
                                  tally.attempts,
                                  tally.attempts - tally.right,
                                  PracticeReport::median(std::move(tally.seconds))};
        if (fact.wrong > 0 || fact.medianSeconds >= PracticeReport::SLOW_SECONDS) {
            facts.push_back(fact);
        }
    }
    // With b on the left the order is descending: most wrong first, then slowest, then most
    // attempted. Two wrong at 3 seconds comes before one wrong at 9. The list is cut only after
    // sorting, so the facts dropped are the least pressing.
    std::stable_sort(facts.begin(), facts.end(), [](const auto& a, const auto& b) {
        return std::tie(b.wrong, b.medianSeconds, b.attempts) <
               std::tie(a.wrong, a.medianSeconds, a.attempts);
    });
    if (facts.size() > static_cast<std::size_t>(PracticeReport::FACTS_TO_PRACTISE)) {
        facts.resize(PracticeReport::FACTS_TO_PRACTISE);
    }
    return facts;
}

std::vector<PracticeReport::Level> makeLevels(const std::vector<PracticeAnswer>& answers,
                                              const std::vector<LevelExit>& exits,
                                              const std::map<std::string, int>& progress) {
    // One entry for each level, played or not, with level n at index n - 1. Stars and high score
    // come from the progress values, the counts from the answers and exits.
    std::vector<PracticeReport::Level> levels(LevelCatalogue::LEVEL_COUNT);
    for (int n = 1; n <= LevelCatalogue::LEVEL_COUNT; ++n) {
        PracticeReport::Level& level = levels[static_cast<std::size_t>(n - 1)];
        level.level = n;
        level.stars = valueOf(progress, LevelCatalogue::starsKey(n));
        level.highScore = valueOf(progress, LevelCatalogue::highScoreKey(n));
    }
    auto levelOf = [&levels](int n) -> PracticeReport::Level* {
        return n >= 1 && n <= LevelCatalogue::LEVEL_COUNT ? &levels[static_cast<std::size_t>(n - 1)]
                                                          : nullptr;
    };
    for (const PracticeAnswer& a : answers) {
        // A practice round belongs to no level.
        PracticeReport::Level* level = a.practice ? nullptr : levelOf(a.level);
        if (level != nullptr) {
            ++level->answers;
            level->right += a.right ? 1 : 0;
            // A play is counted by its first exercise, so ten answers in one play still add one.
            level->plays += a.exercise == 1 ? 1 : 0;
        }
    }
    for (const LevelExit& e : exits) {
        if (PracticeReport::Level* level = levelOf(e.level)) {
            // A level left before any answer has no first exercise to count it by, so the exit
            // does. An exit after an answer adds nothing here, or that play would count twice.
            level->plays += e.answered == 0 ? 1 : 0;
        }
    }
    return levels;
}

std::vector<PracticeReport::Day> makeDays(const std::vector<PracticeAnswer>& answers,
                                          std::int64_t today) {
    std::vector<PracticeReport::Day> days(PracticeReport::RECENT_DAYS);
    // The window includes today, hence the + 1: with 7 days and today as day 100 it runs from 94
    // to 100, in slots 0 to 6. Days without answers keep their date and zero counts.
    const std::int64_t first = today - PracticeReport::RECENT_DAYS + 1;
    for (int i = 0; i < PracticeReport::RECENT_DAYS; ++i) {
        days[static_cast<std::size_t>(i)].date = PracticeReport::dateOfDay(first + i);
    }
    for (const PracticeAnswer& a : answers) {
        const std::int64_t day = PracticeReport::localDay(a.answeredAtMillis, a.utcOffsetMinutes);
        // This test also guards the index: an older day, or a later one from a clock that ran
        // ahead, has no slot.
        if (day >= first && day <= today) {
            PracticeReport::Day& slot = days[static_cast<std::size_t>(day - first)];
            ++slot.answers;
            slot.minutes += a.seconds / 60.0;
            slot.practiceRounds += a.practice && a.exercise == 1 ? 1 : 0;
        }
    }
    return days;
}

// Fills in just the fields gridPlace() reads, so that boxes and answers are placed by the same
// rule.
PracticeAnswer answerOf(const LevelCatalogue::Fact& f) {
    PracticeAnswer a;
    a.operation = f.operation;
    a.first = f.first;
    a.second = f.second;
    a.correctResult = f.result;
    return a;
}

// Matches by grid place instead of by operands, because a cell no longer knows which fact it came
// from. A cell without a box gets 0.
void markBoxes(std::vector<PracticeReport::Grid>& grids,
               const std::vector<PracticeScheduler::FactBox>& boxes) {
    std::map<std::tuple<int, int, int>, int> boxAt;
    for (const PracticeScheduler::FactBox& b : boxes) {
        const auto [row, column] = gridPlace(answerOf(b.fact));
        boxAt[{b.fact.operation, row, column}] = b.box;
    }
    for (PracticeReport::Grid& grid : grids) {
        for (PracticeReport::Cell& cell : grid.cells) {
            const auto found = boxAt.find({grid.operation, cell.row, cell.column});
            cell.box = found != boxAt.end() ? found->second : 0;
        }
    }
}

std::vector<PracticeReport::MovedUp>
movedUpSince(const std::vector<PracticeAnswer>& answers,
             const std::vector<PracticeScheduler::FactBox>& now, std::int64_t sinceMillis) {
    // The earlier boxes are stored nowhere, so they are worked out again from the answers given
    // before the moment asked for. An answer at exactly that moment counts as new.
    std::vector<PracticeAnswer> before;
    for (const PracticeAnswer& a : answers) {
        if (a.answeredAtMillis < sinceMillis) {
            before.push_back(a);
        }
    }
    std::map<FactKey, int> then;
    for (const PracticeScheduler::FactBox& b : PracticeScheduler::boxes(before)) {
        then[{b.fact.operation, b.fact.first, b.fact.second}] = b.box;
    }
    std::vector<PracticeReport::MovedUp> moved;
    for (const PracticeScheduler::FactBox& b : now) {
        const auto found = then.find({b.fact.operation, b.fact.first, b.fact.second});
        // A fact with no earlier answers is taken to have started in box 1, so one first met since
        // then and now in box 3 shows as moved from 1 to 3. Only the two ends are compared: a fact
        // that rose and fell back is not listed.
        const int from = found != then.end() ? found->second : 1;
        if (b.box > from) {
            moved.push_back(
                {b.fact.operation, b.fact.first, b.fact.second, b.fact.result, from, b.box});
        }
    }
    std::stable_sort(moved.begin(), moved.end(),
                     [](const auto& a, const auto& b) { return a.toBox > b.toBox; });
    return moved;
}

} // namespace

double PracticeReport::median(std::vector<double> values) {
    // Not-a-number has no place in an order; sorting with it is undefined.
    std::erase_if(values, [](double v) { return std::isnan(v); });
    if (values.empty()) {
        return 0;
    }
    // nth_element puts the upper middle in place with nothing larger before it, so for an even
    // count the lower middle is the largest value of the front part. For 4, 1, 3, 2 the upper is 3
    // and the lower 2, giving 2.5.
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                     values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1) {
        return upper;
    }
    const double lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
    return (lower + upper) / 2;
}

std::int64_t PracticeReport::localMillis(std::int64_t unixMillis, int utcOffsetMinutes) {
    // Times from a broken clock or a crafted file stay within the dates a report can show, so
    // nothing below can overflow.
    const std::int64_t earliest = FIRST_DAY * MILLIS_PER_DAY;
    const std::int64_t latest = (LAST_DAY + 1) * MILLIS_PER_DAY - 1;
    // The time is clamped before the offset is added, so the sum cannot overflow, and again
    // afterwards because the offset can carry a time near either end past the limit.
    const std::int64_t local = std::clamp(unixMillis, earliest, latest) +
                               std::int64_t{offsetMinutes(utcOffsetMinutes)} * 60000;
    return std::clamp(local, earliest, latest);
}

int PracticeReport::offsetMinutes(int utcOffsetMinutes) {
    return std::clamp(utcOffsetMinutes, -MAX_OFFSET_MINUTES, MAX_OFFSET_MINUTES);
}

// Day 0 is 1970-01-01. One millisecond before it gives -1, the last day of 1969, where plain
// division would round up to 0.
std::int64_t PracticeReport::localDay(std::int64_t unixMillis, int utcOffsetMinutes) {
    const std::int64_t local = localMillis(unixMillis, utcOffsetMinutes);
    // Floor division: days before 1970 stay whole days.
    return local >= 0 ? local / MILLIS_PER_DAY : -((-local + MILLIS_PER_DAY - 1) / MILLIS_PER_DAY);
}

std::string PracticeReport::dateOfDay(std::int64_t day) {
    // Civil date from a day count (the proleptic Gregorian calendar).
    const std::int64_t z = std::clamp(day, FIRST_DAY, LAST_DAY) + 719468;
    // Days are counted from a 1 March, in eras of 400 years or 146097 days. Subtracting 146096
    // from a negative count makes the division round down, so the day within the era is never
    // negative.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days passed, so that dividing by 365 gives the year of the
    // era, 0 to 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months run from March as 0, which puts the leap day at the very end of the year. Day 0 gives
    // 306 as day of the year and so month 10, January.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the March before, so they need one more:
    // for day 0, 369 + 4 * 400 + 1 is 1970.
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d));
    return text;
}

PracticeReport PracticeReport::compute(const std::vector<PracticeAnswer>& answers,
                                       const std::vector<LevelExit>& exits,
                                       const std::map<std::string, int>& progress,
                                       engine::WallTime now) {
    PracticeReport report;
    const std::int64_t today = localDay(now.unixMillis, now.utcOffsetMinutes);
    report.generatedDate = dateOfDay(today);
    report.levels = makeLevels(answers, exits, progress);
    report.grids = makeGrids(answers);
    report.toPractise = factsToPractise(answers, today - RECENT_DAYS + 1);
    report.days = makeDays(answers, today);
    const std::vector<PracticeScheduler::FactBox> boxes = PracticeScheduler::boxes(answers);
    markBoxes(report.grids, boxes);
    // Held at the clock's limit: a clock set to its very start has no week before it.
    const std::int64_t week = MOVED_UP_DAYS * MILLIS_PER_DAY;
    const std::int64_t weekAgo = now.unixMillis < std::numeric_limits<std::int64_t>::min() + week
                                     ? std::numeric_limits<std::int64_t>::min()
                                     : now.unixMillis - week;
    // The limit is a moment, not a local midnight, so this span slides with the clock while the
    // recent days are whole dates.
    report.movedUp = movedUpSince(answers, boxes, weekAgo);
    for (const PracticeScheduler::FactBox& b : boxes) {
        report.learntFacts += b.box == PracticeScheduler::LEARNT_BOX ? 1 : 0;
    }
    for (const PracticeAnswer& a : answers) {
        ++report.totalAnswers;
        report.totalRight += a.right ? 1 : 0;
        report.totalMinutes += a.seconds / 60.0;
    }
    // The rows are in the order they were stored; a clock set back can make a later row older.
    if (!answers.empty()) {
        // Each starts at the opposite end of the range, so the first answer replaces both;
        // localDay() stays within these limits.
        std::int64_t first = LAST_DAY;
        std::int64_t last = FIRST_DAY;
        for (const PracticeAnswer& a : answers) {
            const std::int64_t day = localDay(a.answeredAtMillis, a.utcOffsetMinutes);
            first = std::min(first, day);
            last = std::max(last, day);
        }
        report.firstDate = dateOfDay(first);
        report.lastDate = dateOfDay(last);
    }
    for (const LevelExit& e : exits) {
        // Exits with a level below 1 belong to no level and are not counted as leaving one early.
        report.exitsEarly += e.level >= 1 ? 1 : 0;
    }
    return report;
}
