/*
 * Builds one web page with a table comparing the children of a family, one row each, with its
 * style inside the page. html picks the language and its texts, writes the head and the heading
 * row, then adds a row per child from that child's PracticeReport. The cells in row must stay in
 * the order of the headings in html.
 */
#include "host/FamilyReport.h"

#include <cstdio>

#include "game/RekenApp.h"

namespace {

struct Texts {
    const char* title;
    const char* child;
    const char* levels;
    const char* accuracy;
    const char* minutes;
    const char* open;
    const char* noAnswers;
};

constexpr Texts DUTCH{"Rekeneiland: het gezin",
                      "Kind",
                      "Level bereikt",
                      "Goed beantwoord",
                      "Minuten geoefend (laatste 30 dagen)",
                      "eigen verslag",
                      "nog niets beantwoord"};
// Accented letters are written as UTF-8 bytes, the charset the page declares. Some strings are cut
// after an escape because a hex escape takes in each hex digit that follows: without the cut, the
// c of "ctica" would become part of \xA1.
constexpr Texts SPANISH{"Rekeneiland: la familia",
                        "Ni\xC3\xB1o",
                        "Nivel alcanzado",
                        "Respuestas correctas",
                        "Minutos de pr\xC3\xA1"
                        "ctica (\xC3\xBAltimos 30 d\xC3\xAD"
                        "as)",
                        "su informe",
                        "a\xC3\xBAn sin respuestas"};
constexpr Texts ENGLISH{
    "Rekeneiland: the family",          "Child",      "Level reached",       "Answered right",
    "Minutes practised (last 30 days)", "own report", "nothing answered yet"};

// A language without texts of its own falls back to English.
const Texts& textsFor(const std::string& language) {
    return language == "nl" ? DUTCH : language == "es" ? SPANISH : ENGLISH;
}

// Each character is replaced once, so an & added here is not escaped again: "A & <B>" becomes "A
// &amp; &lt;B&gt;". Quotes are replaced because the link stands inside a double-quoted href. The
// bytes of accented letters pass unchanged.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string formatted(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Rounds to one decimal: 12.34 gives "12.3", or "12,3" with the comma. The replacement relies on
// snprintf writing a point, as it does in the C locale.
std::string minutesText(double minutes, bool decimalComma) {
    std::string text = formatted("%.1f", minutes);
    if (decimalComma) {
        text.replace(text.find('.'), 1, ",");
    }
    return text;
}

std::string row(const FamilyReport::Child& child, const Texts& texts, bool decimalComma) {
    const PracticeReport& report = child.report;
    // A child without answers gets words, which also avoids dividing by zero. The 100.0 comes
    // first so that the division is not a whole-number one: 7 right of 9 gives 77.8, shown as
    // "78%".
    const std::string accuracy =
        report.totalAnswers > 0
            ? formatted("%.0f%%", 100.0 * report.totalRight / report.totalAnswers)
            : std::string(texts.noAnswers);
    return "<tr><th scope=\"row\">" + escaped(child.name) + "</th><td>" +
           std::to_string(child.levelReached) + "</td><td>" + accuracy + "</td><td>" +
           minutesText(FamilyReport::recentMinutes(report), decimalComma) + "</td><td><a href=\"" +
           escaped(child.reportLink) + "\">" + texts.open + "</a></td></tr>\n";
}

} // namespace

// Drops the first character of the game's language string and keeps the rest, which chooses the
// texts and fills the page's lang attribute. The string must not be empty, or substr throws.
std::string FamilyReport::languageOf(const std::string& languageCode) {
    return std::string(RekenApp::taalStringFor(languageCode)).substr(1);
}

// Adds up each day the report holds without looking at dates, so the 30 days in the heading depend
// on how the report was filled.
double FamilyReport::recentMinutes(const PracticeReport& report) {
    double minutes = 0;
    for (const PracticeReport::Day& day : report.days) {
        minutes += day.minutes;
    }
    return minutes;
}

std::string FamilyReport::html(const std::vector<Child>& children,
                               const std::string& languageCode) {
    const std::string language = languageOf(languageCode);
    const Texts& texts = textsFor(language);
    std::string page = "<!doctype html>\n<html lang=\"" + language +
                       "\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>" +
                       std::string(texts.title) +
                       "</title>\n<style>\n"
                       "body { font: 16px/1.45 \"Comic Neue\", \"Trebuchet MS\", sans-serif; "
                       "color: #2b2118; background: #f7e3ae; margin: 0; }\n"
                       "main { max-width: 48rem; margin: 0 auto; padding: 1rem; }\n"
                       "table { border-collapse: collapse; width: 100%; background: #fffaf0; }\n"
                       "th, td { padding: 0.4rem 0.6rem; border-bottom: 1px solid #c8864f; "
                       "text-align: left; }\n"
                       "</style>\n</head>\n<body>\n<main>\n<h1>" +
                       texts.title + "</h1>\n<table>\n<tr><th>" + texts.child + "</th><th>" +
                       texts.levels + "</th><th>" + texts.accuracy + "</th><th>" + texts.minutes +
                       "</th><th></th></tr>\n";
    // Languages other than English get the decimal comma. With no children the table has just its
    // heading row.
    for (const Child& child : children) {
        page += row(child, texts, language != "en");
    }
    return page + "</table>\n</main>\n</body>\n</html>\n";
}
