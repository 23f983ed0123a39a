// The report's figures for a small history worked out by hand (ReportFixture), the CSV and the
// page that carries them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "ReportFixture.h"
#include "game/LevelCatalogue.h"
#include "host/HistoryCsv.h"
#include "host/PracticeReport.h"
#include "host/ReportPage.h"

namespace {

// Works the report out afresh for each test, since GoogleTest builds a new fixture object per
// TEST_F. The helpers find the part of it that belongs to an operation and a place in its grid.
class PracticeReportTest : public ::testing::Test {
protected:
    const ReportFixture fixture = ReportFixture::make();
    // Members are initialised in the order they are declared, so the history must stay above the
    // report computed from it; swapped, compute would read answers that do not exist yet.
    const PracticeReport report =
        PracticeReport::compute(fixture.answers, fixture.exits, fixture.progress, fixture.now);

    const PracticeReport::Grid& grid(int operation) const {
        // Operations count from 1 and the grids from 0, so operation 1 is grids[0]. Operation 0
        // would wrap to a huge index in the cast, which at() refuses instead of reading past the
        // end.
        return report.grids.at(static_cast<std::size_t>(operation - 1));
    }
    // Looks through the cells one by one, as a grid lists cells for answered facts and not a full
    // square. The pointer leads into report, so it lasts as long as the test; null means the fact
    // has no cell.
    const PracticeReport::Cell* cell(int operation, int row, int column) const {
        for (const PracticeReport::Cell& c : grid(operation).cells) {
            if (c.row == row && c.column == column) {
                return &c;
            }
        }
        return nullptr;
    }
};

// The input need not be sorted: 9, 2, 5 gives the middle of 2, 5, 9. An even count gives the mean
// of the two middle values, so 9, 3, 2, 5 gives (3 + 5) / 2 = 4.
TEST(PracticeReportMedian, OddEvenAndEmpty) {
    EXPECT_DOUBLE_EQ(PracticeReport::median({}), 0);
    EXPECT_DOUBLE_EQ(PracticeReport::median({4}), 4);
    EXPECT_DOUBLE_EQ(PracticeReport::median({9, 2, 5}), 5);
    EXPECT_DOUBLE_EQ(PracticeReport::median({9, 3, 2, 5}), 4);
}

TEST(PracticeReportDates, LocalDaysAndTheirDates) {
    struct Case {
        std::int64_t millis;
        int offset;
        const char* date;
    };
    // A day has to be rounded down: plain integer division would round -1 ms towards zero and give
    // 1970-01-01. 1797724800000 is midnight UTC on 20 December 2026, so a millisecond earlier at
    // +60 is 00:59 on the 20th, and midnight at -60 is 23:00 on the 19th. The last case is the
    // leap day of a century year.
    for (const Case c :
         {Case{0, 0, "1970-01-01"}, Case{-1, 0, "1969-12-31"}, Case{1797768000000, 0, "2026-12-20"},
          Case{1797724800000 - 1, 60, "2026-12-20"}, // 23:59:59.999 UTC
          Case{1797724800000, -60, "2026-12-19"}, Case{951782400000, 0, "2000-02-29"}}) {
        EXPECT_EQ(PracticeReport::dateOfDay(PracticeReport::localDay(c.millis, c.offset)), c.date)
            << c.millis << " at " << c.offset;
    }
}

// The four 8 x 7 answers took 3, 9, 2 and 5 s, so the median is (3 + 5) / 2 = 4. The two for 12 -
// 5 took 3 and 2 s, giving 2.5: the answer from 40 days ago counts in the grid.
TEST_F(PracticeReportTest, GridsHoldAccuracyAndMedianTimeOfEachFact) {
    struct Case {
        int operation, row, column, attempts, right;
        double median;
    };
    // Times tables by table and first operand; divisions by divisor and quotient.
    for (const Case c : {Case{LevelCatalogue::Multiplication, 7, 8, 4, 2, 4.0},
                         Case{LevelCatalogue::Multiplication, 6, 9, 3, 3, 7.0},
                         Case{LevelCatalogue::Multiplication, 4, 3, 2, 2, 1.25},
                         Case{LevelCatalogue::Division, 7, 8, 1, 0, 4.0},
                         Case{LevelCatalogue::Subtraction, 12, 5, 2, 1, 2.5},
                         Case{LevelCatalogue::Addition, 3, 4, 1, 1, 1.0}}) {
        const PracticeReport::Cell* found = cell(c.operation, c.row, c.column);
        ASSERT_NE(found, nullptr) << c.operation << " " << c.row << "," << c.column;
        EXPECT_EQ(found->attempts, c.attempts);
        EXPECT_EQ(found->right, c.right);
        EXPECT_DOUBLE_EQ(found->medianSeconds, c.median);
    }
    EXPECT_EQ(grid(LevelCatalogue::Multiplication).cells.size(), 3u) << "x 11 has no place";
    EXPECT_EQ(grid(LevelCatalogue::Addition).cells.size(), 1u);
}

TEST_F(PracticeReportTest, GridAxesFollowTheTablesAndTheCatalogue) {
    const std::vector<int> oneToTen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int operation : {LevelCatalogue::Multiplication, LevelCatalogue::Division}) {
        EXPECT_EQ(grid(operation).rows, oneToTen);
        EXPECT_EQ(grid(operation).columns, oneToTen);
    }
    const auto& add = grid(LevelCatalogue::Addition);
    EXPECT_EQ(add.rows.front(), 1);
    EXPECT_EQ(add.rows.back(), 19);
    EXPECT_EQ(add.columns.front(), 1);
    EXPECT_EQ(add.columns.back(), 19);
    const auto& sub = grid(LevelCatalogue::Subtraction);
    EXPECT_EQ(sub.rows.front(), 2);
    EXPECT_EQ(sub.rows.back(), 19);
    EXPECT_EQ(sub.columns.front(), 1);
    EXPECT_EQ(sub.columns.back(), 18);
}

TEST_F(PracticeReportTest, FactsToPractiseAreTheRecentWrongThenSlowOnes) {
    struct Expected {
        int operation, first, second, wrong, attempts;
        double median;
    };
    // The order fits most wrong answers first and, where those are equal, the slower median first:
    // 56 and 7 at 4 s comes before 5 x 11 at 3 s, both wrong once. The operands stand as they were
    // asked, not as the grid's row and column.
    const Expected expected[] = {
        {LevelCatalogue::Multiplication, 8, 7, 2, 4, 4.0},
        {LevelCatalogue::Division, 56, 7, 1, 1, 4.0},
        {LevelCatalogue::Multiplication, 5, 11, 1, 1, 3.0},
        {LevelCatalogue::Multiplication, 9, 6, 0, 3, 7.0}, // slow on the window's first day
    };
    ASSERT_EQ(report.toPractise.size(), std::size(expected))
        << "12 - 5 was wrong only 40 days ago; 3 x 4 and 3 + 4 were quick and right";
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& f = report.toPractise[i];
        EXPECT_EQ(f.operation, expected[i].operation) << i;
        EXPECT_EQ(f.first, expected[i].first) << i;
        EXPECT_EQ(f.second, expected[i].second) << i;
        EXPECT_EQ(f.wrong, expected[i].wrong) << i;
        EXPECT_EQ(f.attempts, expected[i].attempts) << i;
        EXPECT_DOUBLE_EQ(f.medianSeconds, expected[i].median) << i;
    }
}

TEST_F(PracticeReportTest, LevelsCarryProgressAndPlays) {
    ASSERT_EQ(report.levels.size(), 90u);
    // An answer counts levels from 1, this list and the progress keys from 0, so level 47 is
    // levels[46] and takes its stars from starsperlevel46.
    const auto& level47 = report.levels[46];
    EXPECT_EQ(level47.stars, 2);
    EXPECT_EQ(level47.highScore, 250);
    // A play is counted by an answer to exercise 1, or by an exit with nothing answered. Level 47
    // has two such answers and one such exit; the exit after 2 answers adds no play, since its
    // first answer has already counted.
    EXPECT_EQ(level47.plays, 3) << "two first answers and one exit before any answer";
    EXPECT_EQ(level47.answers, 4);
    EXPECT_EQ(level47.right, 2);
    EXPECT_EQ(report.levels[0].stars, 3);
    EXPECT_EQ(report.levels[0].plays, 0);
    EXPECT_EQ(report.levels[40].plays, 1);
    EXPECT_EQ(report.exitsEarly, 2);
}

TEST_F(PracticeReportTest, DaysCoverTheLastThirtyLocalDays) {
    ASSERT_EQ(report.days.size(), 30u);
    EXPECT_EQ(report.days.back().date, "2026-12-20");
    EXPECT_EQ(report.days.front().date, "2026-11-21");
    struct Case {
        std::size_t index;
        int answers;
        double minutes;
    };
    // Index 29 is today, with answers of 1, 1, 1.5 and 3 s, 6.5 s together. The first was given at
    // 23:30 UTC the day before, so counting by UTC days would move it to index 28. Index 1 had no
    // answers and still has its entry, so the list has no gaps.
    for (const Case c : {Case{29, 4, 6.5 / 60}, Case{28, 4, 19.0 / 60}, Case{27, 1, 4.0 / 60},
                         Case{26, 1, 2.0 / 60}, Case{0, 3, 21.5 / 60}, Case{1, 0, 0}}) {
        EXPECT_EQ(report.days[c.index].answers, c.answers) << report.days[c.index].date;
        EXPECT_NEAR(report.days[c.index].minutes, c.minutes, 1e-9) << report.days[c.index].date;
    }
    // The totals cover the whole history and not just the window: the thirty days hold 4 + 4 + 1 +
    // 1 + 3 = 13 answers, and the one from 40 days ago makes 14.
    EXPECT_EQ(report.totalAnswers, 14);
    EXPECT_EQ(report.totalRight, 9);
    EXPECT_EQ(report.firstDate, "2026-11-10");
    EXPECT_EQ(report.generatedDate, "2026-12-20");
}

TEST_F(PracticeReportTest, CsvHasEveryAnswerAndExitInTimeOrder) {
    const std::string csv = HistoryCsv::write(fixture.answers, fixture.exits);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(csv.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 1 + 14 + 2u);
    EXPECT_EQ(lines[0], HistoryCsv::HEADER);
    EXPECT_EQ(lines[1],
              "2026-11-10T13:00:00+01:00,answer,15,1,subtraction,12,5,7,8,0,3.000,buttons");
    EXPECT_EQ(lines[7], "2026-12-19T13:00:00+01:00,answer,47,1,multiplication,8,7,56,56,1,3.000,"
                        "buttons");
    // An exit puts the number of answers given where an answer has its exercise and leaves the
    // eight later fields empty, so its line has twelve fields too. Both exits stand between
    // answers, so the two lists have to be merged by time.
    EXPECT_EQ(lines[11], "2026-12-19T13:00:04+01:00,left_early,47,0,,,,,,,,");
    EXPECT_EQ(lines[12], "2026-12-19T13:00:05+01:00,left_early,47,2,,,,,,,,");
    EXPECT_EQ(lines[13], "2026-12-20T00:30:00+01:00,answer,3,1,addition,3,4,7,7,1,1.000,buttons");
    // An offset of -570 minutes is nine and a half hours behind UTC, so the epoch reads 14:30 on
    // the day before; the sign belongs to the hours and minutes together.
    EXPECT_EQ(HistoryCsv::localTime(0, -570), "1969-12-31T14:30:00-09:30");
}

TEST_F(PracticeReportTest, ThePageCarriesTheReportAndTheCsvSafely) {
    const std::string page = ReportPage::html(report, "a,b\r\n</script><b>\"x\"\r\n");
    const std::string opener = "<script id=\"reken-report-data\" type=\"application/json\">";
    const std::size_t start = page.find(opener);
    ASSERT_NE(start, std::string::npos);
    // Takes the first closing tag after the opener, as a browser would. If the CSV's own closing
    // tag were written unescaped, data would end there and the check for the whole CSV below would
    // fail.
    const std::size_t end = page.find("</script>", start);
    const std::string data = page.substr(start + opener.size(), end - start - opener.size());
    EXPECT_EQ(data.rfind("{\"report\":{\"generated\":\"2026-12-20\"", 0), 0u) << data.substr(0, 80);
    EXPECT_NE(
        data.find(
            "\"csv\":\"a,b\\r\\n\\u003c/script>\\u003cb>\\\"x\\\"\\r\\n\",\"language\":\"en\"}"),
        std::string::npos)
        << "the CSV cannot end the script element";
    EXPECT_NE(data.find("\"symbol\":\"x\",\"first\":8,\"second\":7,\"result\":56,\"attempts\":4,"
                        "\"wrong\":2,\"median\":4.00"),
              std::string::npos);
    EXPECT_EQ(std::string(ReportPage::emptyPage())
                  .find("<script id=\"reken-report-data\" "
                        "type=\"application/json\"></script>"),
              page.find(opener))
        << "the empty page has an empty data element at the same place";
}

// Times from a broken clock or a crafted history: no overflow (the sanitizer build stops on
// one), and every date has four digits, held to the years 0000 to 9999.
TEST(PracticeReportDates, TimesAtTheLimitsGiveDatesAFileCanHold) {
    struct Case {
        std::int64_t millis;
        int offset;
        const char* date;
        const char* time;
    };
    const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    const std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    // The instant is held to the years and the offset to 24 hours either way. The lowest time at
    // +840 is the first moment of year 0000 shown as 14:00; at -840 it would fall into the year
    // before, so it is held at 00:00:00. The smallest int becomes -24:00, which puts the epoch at
    // midnight a day earlier.
    for (const Case c :
         {Case{lowest, -840, "0000-01-01", "0000-01-01T00:00:00-14:00"},
          Case{lowest, 840, "0000-01-01", "0000-01-01T14:00:00+14:00"},
          Case{highest, 840, "9999-12-31", "9999-12-31T23:59:59+14:00"},
          Case{highest, std::numeric_limits<int>::max(), "9999-12-31", "9999-12-31T23:59:59+24:00"},
          Case{0, std::numeric_limits<int>::min(), "1969-12-31", "1969-12-31T00:00:00-24:00"}}) {
        SCOPED_TRACE(std::to_string(c.millis) + " at " + std::to_string(c.offset));
        EXPECT_EQ(PracticeReport::dateOfDay(PracticeReport::localDay(c.millis, c.offset)), c.date);
        EXPECT_EQ(HistoryCsv::localTime(c.millis, c.offset), c.time);
    }
}

// Uses 3, 4 and the result 7 whatever the operation, so a test can also pass operation numbers
// that no level has. A wrong answer gives 8.
PracticeAnswer answerAt(std::int64_t millis, int operation, bool right) {
    PracticeAnswer a;
    a.answeredAtMillis = millis;
    a.level = 3;
    a.exercise = 1;
    a.operation = operation;
    a.first = 3;
    a.second = 4;
    a.correctResult = 7;
    a.givenAnswer = right ? 7 : 8;
    a.right = right;
    a.seconds = 1.5;
    return a;
}

// Rows are in the order they were stored: a clock set back makes a later row older.
TEST(PracticeReportDates, TheFirstAndLastDatesAreTheEarliestAndTheLatest) {
    const engine::WallTime now{1797768000000, 0};
    // The rows run newest, oldest, middle. Taking the dates of the first and last row would give
    // 2026-12-20 and 2026-12-19, so compute has to look for the smallest and the largest time.
    const std::vector<PracticeAnswer> answers = {answerAt(1797768000000, 1, true),
                                                 answerAt(951782400000, 1, true),
                                                 answerAt(1797768000000 - 86400000, 1, true)};
    const PracticeReport report = PracticeReport::compute(answers, {}, {}, now);
    EXPECT_EQ(report.firstDate, "2000-02-29");
    EXPECT_EQ(report.lastDate, "2026-12-20");
}

// Rows of an operation the game does not know (another version's, a crafted file's, a NULL)
// count in the totals and in no grid or fact; the report is written all the same.
TEST(PracticeReportRows, AnUnknownOperationIsCountedButNeverShownAsAFact) {
    const engine::WallTime now{1797768000000, 0};
    // All four answers are wrong and recent, so an unknown operation that was let through would
    // show up among the facts to practise. Used as a grid index, operation - 1 would be out of
    // range for 0, 99 and -1.
    const std::vector<PracticeAnswer> answers = {
        answerAt(now.unixMillis, 0, false), answerAt(now.unixMillis, 99, false),
        answerAt(now.unixMillis, -1, false),
        answerAt(now.unixMillis, LevelCatalogue::Addition, false)};
    const PracticeReport report = PracticeReport::compute(answers, {}, {}, now);
    EXPECT_EQ(report.totalAnswers, 4);
    ASSERT_EQ(report.toPractise.size(), 1u);
    EXPECT_EQ(report.toPractise[0].operation, LevelCatalogue::Addition);
    const std::string json = report.toJson();
    EXPECT_NE(json.find("\"operation\":\"addition\",\"symbol\":\"+\",\"first\":3"),
              std::string::npos);
    const std::string csv = HistoryCsv::write(answers, {});
    EXPECT_NE(csv.find(",answer,3,1,,3,4,7,8,0,1.500,buttons\r\n"), std::string::npos) << csv;
}

// Every CSV line has the header's twelve fields, however long a number is.
TEST(PracticeReportRows, CsvLinesAreWholeForAnyNumbers) {
    PracticeAnswer a = answerAt(1797768000000, LevelCatalogue::Multiplication, true);
    // With three decimals 1e308 takes 309 digits, a point and 3 more digits, 313 characters in
    // all, so a buffer sized for usual times would cut the line short.
    a.seconds = 1e308;
    a.first = std::numeric_limits<int>::min();
    a.givenAnswer = std::numeric_limits<int>::max();
    const std::string csv = HistoryCsv::write({a}, {});
    std::vector<std::string> fields;
    std::stringstream line(csv.substr(csv.find("\r\n") + 2));
    for (std::string field; std::getline(line, field, ',');) {
        fields.push_back(field);
    }
    ASSERT_EQ(fields.size(), 12u) << csv;
    EXPECT_EQ(fields[5], "-2147483648");
    EXPECT_EQ(fields[8], "2147483647");
    EXPECT_EQ(fields[10].size(), 309u + 4u) << "309 digits and three decimals";
    EXPECT_EQ(std::strtod(fields[10].c_str(), nullptr), 1e308);
    EXPECT_EQ(fields[11], "buttons\r\n");
}

} // namespace

namespace {

TEST(PracticeReportPractice, RoundsBoxesAndFactsMovedUpLeavingTheLevelsOut) {
    constexpr std::int64_t DAY = 86400000;
    const std::int64_t now = 1797768000000; // 2026-12-20 12:00 UTC
    auto answer = [](int first, int second, bool right, std::int64_t at, bool practice,
                     int exercise) {
        PracticeAnswer a;
        a.answeredAtMillis = at;
        a.level = practice ? 0 : 21;
        a.exercise = exercise;
        a.operation = LevelCatalogue::Multiplication;
        a.first = first;
        a.second = second;
        a.correctResult = first * second;
        a.givenAnswer = right ? a.correctResult : 0;
        a.right = right;
        a.seconds = 2;
        a.practice = practice;
        return a;
    };
    std::vector<PracticeAnswer> answers = {
        // Practised 20 and 19 days ago (box 3), then ten days ago in level 21: 3 x 1 right when
        // due (box 4), 4 x 1 wrong (box 1).
        answer(3, 1, true, now - 20 * DAY, true, 1),
        answer(3, 1, true, now - 19 * DAY, true, 1),
        answer(3, 1, true, now - 10 * DAY, false, 1),
        answer(4, 1, false, now - 10 * DAY + 1, false, 2),
    };
    // Two practice rounds today: 3 x 1 right four times more (due: box 5, learnt; the later
    // three come before it is due again and change nothing), 4 x 1 once.
    for (int round = 0; round < 2; ++round) {
        // Each round starts at exercise 1, and two such answers give the two rounds expected
        // below. The rounds lie 10 ms apart, so the four times differ and rise in the order they
        // are added.
        answers.push_back(answer(3, 1, true, now - 3600000 + round * 10, true, 1));
        answers.push_back(answer(3, 1, true, now - 3600000 + round * 10 + 1, true, 2));
    }
    answers.push_back(answer(4, 1, true, now - 60000, true, 3));
    const PracticeReport report = PracticeReport::compute(answers, {}, {}, {now, 0});

    const PracticeReport::Level& level21 = report.levels.at(20);
    EXPECT_EQ(level21.answers, 2) << "practice answers belong to no level";
    EXPECT_EQ(level21.plays, 1);
    EXPECT_EQ(report.days.back().practiceRounds, 2);
    EXPECT_EQ(report.days.back().answers, 5) << "the day's answers count practice";
    const auto& cells = report.grids.at(LevelCatalogue::Multiplication - 1).cells;
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].column, 3);
    EXPECT_EQ(cells[0].attempts, 7) << "the fact grids count practice";
    EXPECT_EQ(cells[0].box, 5);
    EXPECT_EQ(cells[1].box, 2);
    EXPECT_EQ(report.learntFacts, 1);
    ASSERT_EQ(report.movedUp.size(), 2u);
    EXPECT_EQ(report.movedUp[0].first, 3);
    // The move starts from box 4 and not 3, because the step from 3 to 4 was made ten days ago,
    // before the span that movedUp covers. 4 x 1 starts from box 1, where its wrong answer put it,
    // and one right answer takes it to 2.
    EXPECT_EQ(report.movedUp[0].fromBox, 4);
    EXPECT_EQ(report.movedUp[0].toBox, 5);
    EXPECT_EQ(report.movedUp[1].fromBox, 1);
    EXPECT_EQ(report.movedUp[1].toBox, 2);
    const std::string json = report.toJson();
    EXPECT_NE(json.find("\"practice\":{\"learntFacts\":1,\"movedUp\":["), std::string::npos);
    EXPECT_NE(json.find("\"box\":5"), std::string::npos);
}

} // namespace
