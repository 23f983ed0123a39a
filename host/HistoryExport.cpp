/*
 * Builds report pages and CSV files from a data folder: it reads the history and the progress,
 * computes the figures and hands finished text to OutputFile. Each output waits for a successful
 * readHistory, so an unreadable history stops it before its file is written. The family page comes
 * last, after the children's pages it links to.
 */
#include "host/HistoryExport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/services/FileSettingsBackend.h"
#include "engine/services/WallClock.h"
#include "host/Children.h"
#include "host/FamilyReport.h"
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
    // The backup is used when the main file is missing or does not parse. With neither, the map is
    // empty.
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
                                const std::string& languageCode, std::string& error) {
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
    if (!readHistory(dataDir, answers, exits, error)) {
        return false;
    }
    const PracticeReport report = PracticeReport::compute(answers, exits, progressOnDisk(dataDir),
                                                          engine::WallClock::getInstance().now());
    return OutputFile::write(
        path, ReportPage::html(report, HistoryCsv::write(answers, exits), languageCode), error);
}

namespace {

// Keeps the computed report for the family page; writeReport reads the same folder again for the
// child's own page.
bool readChild(const std::string& folder, PracticeReport& report, std::string& error) {
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
    if (!HistoryExport::readHistory(folder, answers, exits, error)) {
        return false;
    }
    report = PracticeReport::compute(answers, exits, HistoryExport::progressOnDisk(folder),
                                     engine::WallClock::getInstance().now());
    return true;
}

} // namespace

bool HistoryExport::writeFamilyReport(const std::string& dataDir, const std::string& path,
                                      const std::string& languageCode, std::string& error) {
    Children children(dataDir);
    if (!children.read(error)) {
        return false;
    }
    const std::filesystem::path page(path);
    std::vector<FamilyReport::Child> family;
    for (const Children::Child& child : children.list()) {
        const std::string folder = children.folderOf(child);
        // For a family page out/report.html and a child folder ending in mia, the link is
        // report-mia.html and the file is out/report-mia.html. The bare file name keeps the link
        // valid when the pages are moved together.
        const std::string link = page.stem().string() + "-" +
                                 std::filesystem::path(folder).filename().string() + ".html";
        const std::string childPath = (page.parent_path() / link).string();
        FamilyReport::Child entry{child.name, link, 1, {}};
        // The first child that fails ends the whole export without a family page; pages already
        // written for earlier children stay.
        if (!readChild(folder, entry.report, error) ||
            !writeReport(folder, childPath, languageCode, error)) {
            return false;
        }
        // A missing value reads as 0 from the temporary map and is raised to level 1.
        entry.levelReached = std::max(1, progressOnDisk(folder)["unlocklevel"]);
        family.push_back(std::move(entry));
    }
    return OutputFile::write(path, FamilyReport::html(family, languageCode), error);
}

bool HistoryExport::writeCsv(const std::string& dataDir, const std::string& path,
                             std::string& error) {
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
    // The order matters: the CSV is composed and written only after both lists were read.
    return readHistory(dataDir, answers, exits, error) &&
           OutputFile::write(path, HistoryCsv::write(answers, exits), error);
}
