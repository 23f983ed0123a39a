#include "host/HistoryExport.h"

#include <fstream>
#include <sstream>

#include "engine/services/FileSettingsBackend.h"
#include "engine/services/WallClock.h"
#include "host/HistoryCsv.h"
#include "host/OutputFile.h"
#include "host/PracticeReport.h"
#include "host/ReportPage.h"
#include "host/SqliteHistory.h"

namespace {

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return true;
}

} // namespace

std::map<std::string, int> HistoryExport::progressOnDisk(const std::string& dataDir) {
    for (const char* name : {"/settings.txt", "/settings.txt.bak"}) {
        std::string bytes;
        if (!readFile(dataDir + name, bytes)) {
            continue;
        }
        if (auto values = engine::FileSettingsBackend::parse(bytes)) {
            return *values;
        }
    }
    return {};
}

bool HistoryExport::readHistory(const std::string& dataDir, std::vector<PracticeAnswer>& answers,
                                std::vector<LevelExit>& exits, std::string& error) {
    SqliteHistory history;
    return history.openForReading(dataDir, error) && history.read(answers, exits, error);
}

bool HistoryExport::writeReport(const std::string& dataDir, const std::string& path,
                                std::string& error) {
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
    if (!readHistory(dataDir, answers, exits, error)) {
        return false;
    }
    const PracticeReport report = PracticeReport::compute(answers, exits, progressOnDisk(dataDir),
                                                          engine::WallClock::getInstance().now());
    return OutputFile::write(path, ReportPage::html(report, HistoryCsv::write(answers, exits)),
                             error);
}

bool HistoryExport::writeCsv(const std::string& dataDir, const std::string& path,
                             std::string& error) {
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
    return readHistory(dataDir, answers, exits, error) &&
           OutputFile::write(path, HistoryCsv::write(answers, exits), error);
}
