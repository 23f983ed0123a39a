/*
 * Turns answers and early exits into one CSV text, merging the two lists on their timestamps and
 * writing each row's time with its own UTC offset. Both kinds of row fill the same twelve columns,
 * so a change to HEADER has to be followed in answerLine and exitLine alike. The merge does not
 * sort.
 */
#include "host/HistoryCsv.h"

#include <cstdio>
#include <cstdlib>

#include "game/LevelCatalogue.h"
#include "host/PracticeReport.h"

namespace {

std::string answerLine(const PracticeAnswer& a) {
    const char* operation = LevelCatalogue::operationName(a.operation);
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%d,%d,%s,%d,%d,%d,%d,%d,%.3f,%s", a.level, a.exercise,
                  operation != nullptr ? operation : "", a.first, a.second, a.correctResult,
                  a.givenAnswer, a.right ? 1 : 0, a.seconds, a.keypad ? "keypad" : "buttons");
    return HistoryCsv::localTime(a.answeredAtMillis, a.utcOffsetMinutes) + ",answer," + numbers;
}

// The number answered goes in the exercise column; the eight commas keep the remaining columns
// present but empty.
std::string exitLine(const LevelExit& e) {
    return HistoryCsv::localTime(e.leftAtMillis, e.utcOffsetMinutes) + ",left_early," +
           std::to_string(e.level) + "," + std::to_string(e.answered) + ",,,,,,,,";
}

} // namespace

std::string HistoryCsv::localTime(std::int64_t unixMillis, int utcOffsetMinutes) {
    const std::int64_t day = PracticeReport::localDay(unixMillis, utcOffsetMinutes);
    const std::int64_t local = unixMillis + std::int64_t{utcOffsetMinutes} * 60000;
    // Local 19:05:00 is second 68700 of its day: 68700 / 3600 is 19 and 68700 / 60 % 60 is 5.
    const std::int64_t secondOfDay = (local - day * 86400000) / 1000;
    // The sign is written separately, so -210 minutes gives -03:30 and not a minus in both parts.
    const int offset = std::abs(utcOffsetMinutes);
    char time[48];
    std::snprintf(time, sizeof time, "T%02d:%02d:%02d%c%02d:%02d",
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60), utcOffsetMinutes < 0 ? '-' : '+', offset / 60,
                  offset % 60);
    return PracticeReport::dateOfDay(day) + time;
}

std::string HistoryCsv::write(const std::vector<PracticeAnswer>& answers,
                              const std::vector<LevelExit>& exits) {
    std::string csv = std::string(HEADER) + "\r\n";
    csv.reserve(answers.size() * 72 + exits.size() * 40 + csv.size());
    // Both lists are oldest first: merge them by time, answers before an exit at the same time.
    std::size_t e = 0;
    for (const PracticeAnswer& a : answers) {
        while (e < exits.size() && exits[e].leftAtMillis < a.answeredAtMillis) {
            csv += exitLine(exits[e++]) + "\r\n";
        }
        csv += answerLine(a) + "\r\n";
    }
    while (e < exits.size()) {
        csv += exitLine(exits[e++]) + "\r\n";
    }
    return csv;
}
