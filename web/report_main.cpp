// The report module of report.html: the same aggregation as the native hosts', over the
// browser's history.
#include <emscripten/emscripten.h>

#include <string>

#include "engine/services/FileSettingsBackend.h"
#include "host/HistoryCsv.h"
#include "host/PracticeReport.h"
#include "host/ReportPage.h"
#include "web/ReportInput.h"

extern "C" {

// {"report": ..., "csv": "..."} for the records in ReportInput's lines and the progress: the
// settings file's text as local storage keeps it (its checksum checked), or else ReportInput's
// progress lines. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* rekenReportCompute(const char* lines, const char* progress,
                                                    double nowMillis, int utcOffsetMinutes) {
    static std::string result;
    ReportInput input = ReportInput::parse(lines != nullptr ? lines : "");
    const std::string progressText = progress != nullptr ? progress : "";
    if (auto values = engine::FileSettingsBackend::parse(progressText)) {
        input.progress = *values;
    } else {
        input.progress = ReportInput::parse(progressText).progress;
    }
    const PracticeReport report =
        PracticeReport::compute(input.answers, input.exits, input.progress,
                                {static_cast<std::int64_t>(nowMillis), utcOffsetMinutes});
    result = ReportPage::dataJson(report, HistoryCsv::write(input.answers, input.exits));
    return result.c_str();
}

} // extern "C"
