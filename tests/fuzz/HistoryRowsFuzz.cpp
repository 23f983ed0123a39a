// History rows of any values (times at the int64 limits, unknown operations, seconds of any
// double) through the report, its JSON, the page and the CSV.
#include <cstring>
#include <string>
#include <vector>

#include "host/HistoryCsv.h"
#include "host/PracticeReport.h"
#include "host/ReportPage.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

// Reads fixed-size values from the input; past its end every value is zero.
class Bytes {
public:
    // Keeps only the pointer, so the input must outlive this reader.
    Bytes(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    template <typename T> T next() {
        T value{};
        // A value cut off by the end of the input takes the bytes that are there and zeros for the
        // rest: with 3 bytes left, an int32 gets 3 bytes of input and one zero byte.
        const std::size_t n = at < size ? std::min(sizeof value, size - at) : 0;
        // Copied rather than cast, since the position in the input need not be aligned for T.
        std::memcpy(&value, data + at, n);
        // Moves on by the whole size even after a short read, so left() turns false and the loop
        // in fuzzHistoryRows ends.
        at += sizeof value;
        return value;
    }
    bool left() const { return at < size; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// The order and widths of these reads are the input's layout: changing them gives every stored
// input another meaning.
PracticeAnswer answerFrom(Bytes& in) {
    PracticeAnswer a;
    a.answeredAtMillis = in.next<std::int64_t>();
    a.utcOffsetMinutes = in.next<std::int32_t>();
    // Small values reach the grids; a flag byte lets the others through whole.
    const bool small = (in.next<std::uint8_t>() & 1) != 0;
    for (int* field : {&a.level, &a.exercise, &a.operation, &a.first, &a.second, &a.correctResult,
                       &a.givenAnswer}) {
        // Unsigned before the remainder, so that small values are 0 … 12 for negative input too:
        // -1 becomes 4294967295, and that % 13 is 8, where a signed remainder would be -1.
        const std::int32_t value = in.next<std::int32_t>();
        *field = small ? static_cast<int>(static_cast<std::uint32_t>(value) % 13) : value;
    }
    const std::uint8_t flags = in.next<std::uint8_t>();
    a.right = (flags & 1) != 0;
    a.keypad = (flags & 2) != 0;
    // Either eight raw bytes, which can be NaN, an infinity or a huge value, or one byte in
    // tenths: 0.0 … 25.5.
    a.seconds = (flags & 4) != 0 ? in.next<double>() : in.next<std::uint8_t>() / 10.0;
    return a;
}

// Unlike answerFrom there is no small mode: level and answered are any 32-bit values.
LevelExit exitFrom(Bytes& in) {
    LevelExit e;
    e.leftAtMillis = in.next<std::int64_t>();
    e.utcOffsetMinutes = in.next<std::int32_t>();
    e.level = in.next<std::int32_t>();
    e.answered = in.next<std::int32_t>();
    return e;
}

// A JSON text by the grammar, numbers as the report writes them (no exponent, no NaN).
class JsonCheck {
public:
    // The text is held by reference and must outlive the check.
    explicit JsonCheck(const std::string& text) : s(text) {}
    // Anything left after the one value fails, so two values in a row are not accepted.
    FUZZ_CHECK_CODE bool whole() { return value() && at == s.size(); }

private:
    // Chooses by the first character without consuming it; the called method does that. Spaces,
    // true, false and null end up in number(), which finds no digit and fails.
    FUZZ_CHECK_CODE bool value() {
        if (at >= s.size()) {
            return false;
        }
        switch (s[at]) {
        case '{':
            return list('}', true);
        case '[':
            return list(']', false);
        case '"':
            return string();
        default:
            return number();
        }
    }
    // Reads objects and arrays alike; keyed asks for a string and a colon before each value. It
    // calls value() again for the elements, so nesting in the text is recursion here.
    FUZZ_CHECK_CODE bool list(char close, bool keyed) {
        ++at;
        // The empty list is accepted only here. The loop below wants an element after each comma,
        // so "[1,]" fails: value() meets the ']' and finds no number.
        if (at < s.size() && s[at] == close) {
            ++at;
            return true;
        }
        for (;;) {
            if (keyed && !(string() && at < s.size() && s[at++] == ':')) {
                return false;
            }
            if (!value() || at >= s.size()) {
                return false;
            }
            const char c = s[at++];
            if (c == close) {
                return true;
            }
            if (c != ',') {
                return false;
            }
        }
    }
    FUZZ_CHECK_CODE bool string() {
        if (at >= s.size() || s[at++] != '"') {
            return false;
        }
        while (at < s.size() && s[at] != '"') {
            if (static_cast<unsigned char>(s[at]) < 0x20) {
                return false;
            }
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. Which character is escaped is not looked at.
            at += s[at] == '\\' ? 2 : 1;
        }
        // Steps over the closing quote; false when the text ended before one came, also when a
        // final backslash carried the position past the end.
        return at++ < s.size();
    }
    // Takes an optional minus sign and the run of digits and points after it. Nothing at all or a
    // lone minus fails; in "1e5" it stops at the 'e', which the caller then refuses as neither
    // comma nor close.
    FUZZ_CHECK_CODE bool number() {
        const std::size_t start = at;
        at += at < s.size() && s[at] == '-' ? 1 : 0;
        while (at < s.size() && ((s[at] >= '0' && s[at] <= '9') || s[at] == '.')) {
            ++at;
        }
        return at > start && s[at - 1] != '-';
    }
    const std::string& s;
    std::size_t at = 0;
};

// Counts commas plus one, so a comma inside a quoted field would count as a separator and fail the
// check on twelve.
FUZZ_CHECK_CODE std::size_t fieldsOf(const std::string& line) {
    std::size_t fields = 1;
    for (char c : line) {
        fields += c == ',' ? 1 : 0;
    }
    return fields;
}

// The text starts with the shape: '9' a digit, '+' a sign, anything else itself.
FUZZ_CHECK_CODE bool startsWithShape(const std::string& text, const char* shape) {
    const std::size_t length = std::strlen(shape);
    if (text.size() < length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        const bool fits = shape[i] == '9'   ? c >= '0' && c <= '9'
                          : shape[i] == '+' ? c == '+' || c == '-'
                                            : c == shape[i];
        if (!fits) {
            return false;
        }
    }
    return true;
}

// Every CSV line ends in CRLF and has the header's twelve fields, one line per row.
FUZZ_CHECK_CODE void requireCsv(const std::string& csv, std::size_t rows) {
    // Counts the header too: two rows must give three lines. An empty text gives 0 and fails even
    // without rows.
    std::size_t lines = 0;
    for (std::size_t start = 0; start < csv.size(); ++lines) {
        const std::size_t end = csv.find("\r\n", start);
        FUZZ_REQUIRE(end != std::string::npos);
        const std::string line = csv.substr(start, end - start);
        FUZZ_REQUIRE(fieldsOf(line) == 12);
        // The header is exempt. Each other line opens with a local time and its offset, and the
        // comma in the shape makes that the whole first field, with a year of exactly four digits.
        FUZZ_REQUIRE(lines == 0 || startsWithShape(line, "9999-99-99T99:99:99+99:99,"));
        start = end + 2;
    }
    FUZZ_REQUIRE(lines == rows + 1);
}

void requireDate(const std::string& date) {
    FUZZ_REQUIRE(date.size() == 10 && startsWithShape(date, "9999-99-99"));
}

} // namespace

int fuzzHistoryRows(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    engine::WallTime now;
    now.unixMillis = in.next<std::int64_t>();
    now.utcOffsetMinutes = in.next<std::int32_t>();
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
    while (in.left()) {
        // One byte chooses the kind of row: three in four of its values give an answer, the others
        // an exit.
        if ((in.next<std::uint8_t>() & 3) != 0) {
            answers.push_back(answerFrom(in));
        } else {
            exits.push_back(exitFrom(in));
        }
    }
    const PracticeReport report = PracticeReport::compute(answers, exits, {}, now);
    // Must hold for every clock value, as now comes straight from the input.
    requireDate(report.generatedDate);
    FUZZ_REQUIRE(report.days.size() == static_cast<std::size_t>(PracticeReport::RECENT_DAYS));
    // Exits alone do not set the first and last date as far as this check goes; only answers are
    // asked for them.
    if (!answers.empty()) {
        requireDate(report.firstDate);
        requireDate(report.lastDate);
        // Comparing as text is comparing by time, because both dates were just found to be of the
        // fixed year-month-day shape.
        FUZZ_REQUIRE(report.firstDate <= report.lastDate);
    }
    FUZZ_REQUIRE(report.toPractise.size() <=
                 static_cast<std::size_t>(PracticeReport::FACTS_TO_PRACTISE));
    const std::string csv = HistoryCsv::write(answers, exits);
    requireCsv(csv, answers.size() + exits.size());
    // The page's data holds the report's JSON and the CSV as a string.
    const std::string pageData = ReportPage::dataJson(report, csv);
    FUZZ_REQUIRE(JsonCheck(pageData).whole());
    // Without a '<' the data cannot form a tag, such as one closing a script element, when it
    // stands in the page.
    FUZZ_REQUIRE(pageData.find('<') == std::string::npos);
    // The page must hold the very same bytes, so html() may not escape or reformat the data once
    // more.
    FUZZ_REQUIRE(ReportPage::html(report, csv).find(pageData) != std::string::npos);
    return 0;
}
