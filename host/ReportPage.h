#pragma once

#include <string>

class PracticeReport;

// The report page (report/report.html, built into the program) with a report and the history's
// CSV inside it: one file that opens in any browser with no network.
class ReportPage {
public:
    static std::string html(const PracticeReport& report, const std::string& csv);
    // What the page draws: {"report": ..., "csv": "..."}, safe inside a script element.
    static std::string dataJson(const PracticeReport& report, const std::string& csv);
    // The page with no data in it.
    static const char* emptyPage();
};
