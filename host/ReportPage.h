#pragma once

#include <string>

class PracticeReport;

// The report page (report/report.html, built into the program) with a report and the history's
// CSV inside it: one file that opens in any browser with no network.
class ReportPage {
public:
    // In the device language (Dutch, Spanish or English by the game's rule), <html lang> to match.
    static std::string html(const PracticeReport& report, const std::string& csv,
                            const std::string& languageCode = "en");
    // What the page draws: {"report": ..., "csv": "...", "language": "nl"}, safe inside a
    // script element.
    static std::string dataJson(const PracticeReport& report, const std::string& csv,
                                const std::string& languageCode = "en");
    // The page with no data in it.
    static const char* emptyPage();
};
