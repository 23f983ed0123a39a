/*
 * Turns the history text into answers, exits and progress values. parse splits each line at its
 * commas and lets the first field pick the record: A and E rows go through parseAnswer and
 * parseExit, P rows are read in place. A row is added only once its checks have passed, so a bad
 * one drops out without stopping the rest.
 */
#include "web/ReportInput.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "game/LevelCatalogue.h"

namespace {

// A final comma adds no empty field: "P,x," gives two fields, so parse skips that row.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    return fields;
}

bool number(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // The number must reach the end of the text: "12x" stops at the x and is refused.
    return errno == 0 && end != nullptr && *end == '\0';
}

bool integer(const std::string& text, int& value) {
    double v = 0;
    if (!number(text, v) || v < -2147483648.0 || v > 2147483647.0) {
        return false;
    }
    // The cast drops a fraction, so "3.9" becomes 3.
    value = static_cast<int>(v);
    return true;
}

bool parseAnswer(const std::vector<std::string>& f, PracticeAnswer& a) {
    double at = 0;
    int right = 0;
    if ((f.size() != 13 && f.size() != 14) || !number(f[1], at) ||
        !integer(f[2], a.utcOffsetMinutes) || !integer(f[3], a.level) ||
        !integer(f[4], a.exercise) || !integer(f[6], a.first) || !integer(f[7], a.second) ||
        !integer(f[8], a.correctResult) || !integer(f[9], a.givenAnswer) ||
        !integer(f[10], right) || !number(f[11], a.seconds)) {
        return false;
    }
    // Read through number, since integer refuses anything above 2147483647.
    a.answeredAtMillis = static_cast<std::int64_t>(at);
    a.operation = LevelCatalogue::operationFromName(f[5].c_str());
    a.right = right != 0;
    a.keypad = f[12] == "keypad";
    // Rows from before practice rounds have no marker.
    a.practice = f.size() == 14 && f[13] == "1";
    // Operation 0 refuses the row after a has been filled, so a counts only when this returns
    // true.
    return a.operation != 0;
}

bool parseExit(const std::vector<std::string>& f, LevelExit& e) {
    double at = 0;
    if (f.size() != 5 || !number(f[1], at) || !integer(f[2], e.utcOffsetMinutes) ||
        !integer(f[3], e.level) || !integer(f[4], e.answered)) {
        return false;
    }
    e.leftAtMillis = static_cast<std::int64_t>(at);
    return true;
}

} // namespace

ReportInput ReportInput::parse(const std::string& lines) {
    ReportInput input;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = fieldsOf(line);
        if (f.empty()) {
            continue;
        }
        PracticeAnswer answer;
        LevelExit exit;
        int value = 0;
        if (f[0] == "A" && parseAnswer(f, answer)) {
            input.answers.push_back(answer);
        } else if (f[0] == "E" && parseExit(f, exit)) {
            input.exits.push_back(exit);
        } else if (f[0] == "P" && f.size() == 3 && integer(f[2], value)) {
            // A key that comes twice keeps its last value.
            input.progress[f[1]] = value;
        }
    }
    return input;
}
