// Writes the report page of the test fixture's history, for the browser test of the page.
#include <cstdio>
#include <string>

#include "../ReportFixture.h"
#include "host/HistoryCsv.h"
#include "host/OutputFile.h"
#include "host/PracticeReport.h"
#include "host/ReportPage.h"

int main(int argc, char** argv) {
    // The count includes the program name, so one or two arguments pass. A usage mistake exits
    // with 2, a failed write with 1.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: report_fixture_page FILE [LANGUAGE]\n");
        return 2;
    }
    const ReportFixture f = ReportFixture::make();
    // The clock value comes from the fixture, not from a system call here.
    const PracticeReport report = PracticeReport::compute(f.answers, f.exits, f.progress, f.now);
    std::string error;
    const std::string language = argc == 3 ? argv[2] : "en";
    // Page and embedded history use the same answers and exits.
    if (!OutputFile::write(
            argv[1], ReportPage::html(report, HistoryCsv::write(f.answers, f.exits), language),
            error)) {
        std::fprintf(stderr, "report_fixture_page: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
