// The power-cut explorer: records every file operation of a run that saves the progress and
// writes the history, replays every state a power cut may leave (CrashStates), starts the
// game's storage on each, and checks that the progress is the last saved generation or a later
// one, and that the history opens with every answer committed before the cut, kept aside only
// when it really is damaged.
//   powercut [SAVES]      SAVES saves in the run (default 2); more saves, many more states
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "CrashStates.h"
#include "RecordingFiles.h"
#include "RecordingVfs.h"
#include "engine/base/Log.h"
#include "engine/services/FileSettingsBackend.h"
#include "game/LevelCatalogue.h"
#include "host/SqliteHistory.h"

namespace fs = std::filesystem;

namespace {

constexpr int BASELINE_ANSWERS = 5;

PracticeAnswer answerNumber(int n) {
    PracticeAnswer a;
    a.answeredAtMillis = 1766500000000 + n * 1000;
    a.level = 1 + n % 90;
    a.exercise = 1 + n % 10;
    a.operation = LevelCatalogue::Multiplication;
    a.first = n % 10;
    a.second = 7;
    a.correctResult = a.first * 7;
    a.givenAnswer = a.correctResult;
    a.right = true;
    a.seconds = 2.5;
    return a;
}

// A whole progress file (about 3 KB, as the game's) of one generation.
std::map<std::string, int> progressOf(int generation) {
    std::map<std::string, int> values{{"unlocklevel", generation}, {"startcount", generation}};
    for (int level = 0; level < 90; ++level) {
        values["highscore" + std::to_string(level)] = level < generation ? 250 + level : 0;
        values["starsperlevel" + std::to_string(level)] = level < generation ? 3 : 0;
    }
    return values;
}

// The folder before the run: one saved generation and a closed history, all on disk.
bool makeBaseline(const std::string& folder) {
    if (!engine::FileSettingsBackend(folder).save(progressOf(1))) {
        return false;
    }
    SqliteHistory history;
    std::string error;
    if (!history.open(folder, error)) {
        std::fprintf(stderr, "powercut: %s\n", error.c_str());
        return false;
    }
    for (int n = 0; n < BASELINE_ANSWERS; ++n) {
        if (!history.recordAnswer(answerNumber(n))) {
            return false;
        }
    }
    return true;
}

// The run: at each level's end two answers, the save, one more answer, as the game does.
bool recordRun(const std::string& folder, int saves, OperationLog& log) {
    RecordingFiles files(log);
    RecordingVfs vfs(log);
    if (!vfs.registered()) {
        std::fprintf(stderr, "powercut: the recording VFS could not be registered\n");
        return false;
    }
    engine::FileSettingsBackend settings(folder);
    settings.setFileOperations(files.operations());
    settings.load();
    SqliteHistory history;
    std::string error;
    if (!history.open(folder, error)) {
        std::fprintf(stderr, "powercut: %s\n", error.c_str());
        return false;
    }
    int answer = BASELINE_ANSWERS;
    for (int generation = 2; generation <= saves + 1; ++generation) {
        if (history.recordAnswer(answerNumber(answer++))) {
            log.committed(answer);
        }
        if (settings.save(progressOf(generation))) {
            log.saveDone(generation);
        }
        if (history.recordAnswer(answerNumber(answer++))) {
            log.committed(answer);
        }
        history.recordExit({1766500000000 + generation, 60, 1, 3});
    }
    return true;
}

void writeFolder(const std::string& folder, const CrashStates::Folder& files) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }
}

// SQLite's own full check of a history kept aside: "ok" means it was not damaged.
std::string integrityOf(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

struct Tally {
    std::size_t states = 0;
    std::size_t failures = 0;
    std::size_t keptAside = 0;
    std::size_t newerProgress = 0;
};

// Starts the storage on one state as the game would, and says what is wrong with it.
std::string check(const CrashStates::State& state, const std::string& folder, int maxAnswers,
                  Tally& tally) {
    writeFolder(folder, state.files);
    const auto values = engine::FileSettingsBackend(folder).load();
    const auto unlock = values.find("unlocklevel");
    const int generation = unlock != values.end() ? unlock->second : 0;
    if (generation < state.savedGeneration) {
        return "progress generation " + std::to_string(generation) + " after generation " +
               std::to_string(state.savedGeneration) + " was saved";
    }
    tally.newerProgress += generation > state.savedGeneration ? 1 : 0;
    SqliteHistory history;
    std::string error;
    if (!history.open(folder, error)) {
        return "the history does not open: " + error;
    }
    if (!history.keptAsidePath().empty()) {
        ++tally.keptAside;
        const std::string integrity = integrityOf(history.keptAsidePath());
        if (integrity == "ok") {
            return "a healthy history was kept aside";
        }
    }
    const std::size_t answers = history.answers().size();
    if (answers > static_cast<std::size_t>(maxAnswers)) {
        return "the history has " + std::to_string(answers) + " answers, more than recorded";
    }
    if (history.keptAsidePath().empty() &&
        answers < static_cast<std::size_t>(state.committedAnswers)) {
        return "the history lost committed answers: " + std::to_string(answers) + " of " +
               std::to_string(state.committedAnswers);
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    const int saves = argc > 1 ? std::atoi(argv[1]) : 2;
    if (saves < 1 || saves > 5000) {
        std::fprintf(stderr, "usage: powercut [SAVES]   SAVES from 1 to 5000\n");
        return 2;
    }
    std::string root =
        (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/powercut-XXXXXX");
    if (::mkdtemp(root.data()) == nullptr) {
        std::fprintf(stderr, "powercut: cannot make a temporary folder\n");
        return 1;
    }
    const std::string run = root + "/run";
    const std::string replay = root + "/state";
    engine::setLogSink({});
    fs::create_directories(run);
    if (!makeBaseline(run)) {
        std::fprintf(stderr, "powercut: cannot make the folder the run starts from\n");
        fs::remove_all(root);
        return 1;
    }
    OperationLog log(run);
    if (!recordRun(run, saves, log)) {
        fs::remove_all(root);
        return 1;
    }
    Tally tally;
    const int maxAnswers = BASELINE_ANSWERS + 2 * saves;
    tally.states =
        CrashStates(log, 1, BASELINE_ANSWERS).forEach([&](const CrashStates::State& state) {
            const std::string wrong = check(state, replay, maxAnswers, tally);
            if (!wrong.empty()) {
                if (tally.failures++ < 10) {
                    std::fprintf(stderr, "powercut: %s: %s\n", state.how.c_str(), wrong.c_str());
                }
            }
        });
    fs::remove_all(root);
    std::printf("powercut: %d saves, %zu file operations, %zu crash states checked: %zu failed; "
                "%zu with newer progress than saved, %zu with the history kept aside as damaged\n",
                saves, log.operations().size(), tally.states, tally.failures, tally.newerProgress,
                tally.keptAside);
    return tally.failures == 0 ? 0 : 1;
}
