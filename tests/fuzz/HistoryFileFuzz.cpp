// Whole history files of any bytes (crafted SQLite databases: cells of any type, NULLs, huge
// values, unknown names, missing columns) through the export and the game's start-up check.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/base/Log.h"
#include "host/HistoryCsv.h"
#include "host/HistoryExport.h"
#include "host/PracticeReport.h"
#include "host/ReportPage.h"
#include "host/SqliteHistory.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

// One folder per process, in memory where there is a RAM disk.
const std::string& folder() {
    static const std::string made = [] {
        std::string pattern = (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                              std::string("/fuzz-history-XXXXXX");
        FUZZ_REQUIRE(::mkdtemp(pattern.data()) != nullptr);
        engine::setLogSink({});
        return pattern;
    }();
    return made;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void emptyFolder() {
    for (const auto& entry : fs::directory_iterator(folder())) {
        fs::remove_all(entry.path());
    }
}

// The export reads the file whole or says why; what it reads makes a page and a CSV.
void requireExport() {
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
    std::string error;
    if (!HistoryExport::readHistory(folder(), answers, exits, error)) {
        FUZZ_REQUIRE(!error.empty());
        return;
    }
    const PracticeReport report = PracticeReport::compute(answers, exits, {}, {0, 0});
    const std::string csv = HistoryCsv::write(answers, exits);
    FUZZ_REQUIRE(csv.rfind(HistoryCsv::HEADER, 0) == 0);
    FUZZ_REQUIRE(!ReportPage::html(report, csv).empty());
}

// The game either uses the file, keeps it aside untouched, or leaves it where it is.
void requireGameStart(const std::string& bytes) {
    SqliteHistory history;
    std::string error;
    const bool opened = history.open(folder(), error);
    if (!history.keptAsidePath().empty()) {
        FUZZ_REQUIRE(readFile(history.keptAsidePath()) == bytes);
    }
    if (!opened) {
        FUZZ_REQUIRE(!error.empty());
        FUZZ_REQUIRE(history.keptAsidePath().empty() || fs::exists(history.keptAsidePath()));
        return;
    }
    // A crafted file's constraints may refuse the row; the write must still end cleanly.
    PracticeAnswer answer;
    answer.level = 1;
    answer.exercise = 1;
    history.recordAnswer(answer);
}

} // namespace

int fuzzHistoryFile(const std::uint8_t* data, std::size_t size) {
    emptyFolder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(SqliteHistory::pathIn(folder()), std::ios::binary) << bytes;
    requireExport();
    FUZZ_REQUIRE(readFile(SqliteHistory::pathIn(folder())) == bytes);
    FUZZ_REQUIRE(!fs::exists(SqliteHistory::pathIn(folder()) + "-shm"));
    requireGameStart(bytes);
    return 0;
}
