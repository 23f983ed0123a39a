#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/LevelExit.h"
#include "game/PracticeAnswer.h"

// What a native host writes from the practice history in a data folder, while the game may be
// running on it: the report page and the CSV. Nothing in the folder is changed.
class HistoryExport {
public:
    static constexpr const char* REPORT_FILE = "report.html";

    // Every row of the folder's history, oldest first; false with a message when it cannot be
    // read whole. A missing history has no rows.
    static bool readHistory(const std::string& dataDir, std::vector<PracticeAnswer>& answers,
                            std::vector<LevelExit>& exits, std::string& error);
    // The report in the device language (the game's rule: Dutch, Spanish, else English).
    static bool writeReport(const std::string& dataDir, const std::string& path,
                            const std::string& languageCode, std::string& error);
    // With several children: each child's report beside the family page, then the page
    // linking them, in the device language.
    static bool writeFamilyReport(const std::string& dataDir, const std::string& path,
                                  const std::string& languageCode, std::string& error);
    static bool writeCsv(const std::string& dataDir, const std::string& path, std::string& error);
    // The progress file's values as they are on disk (its backup when it is damaged).
    static std::map<std::string, int> progressOnDisk(const std::string& dataDir);
};
