#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "game/PracticeHistoryBackend.h"

struct sqlite3;
struct sqlite3_stmt;

// The practice history in an SQLite database beside the progress file (docs/history.md has the
// schema and the rules). Write-ahead logging and one committed transaction per record: a process
// killed at any moment loses at most the record being written. Only the latest answers are kept.
// The progress comes first: the history is kept aside only when SQLite finds it damaged, any
// other failure stops recording for the run, and nothing is written while the data folder's
// file system has less free space than a save needs.
class SqliteHistory : public PracticeHistoryBackend {
public:
    static constexpr const char* FILE_NAME = "history.sqlite";
    static constexpr int SCHEMA_VERSION = 2;
    static constexpr std::int64_t KEEP_ANSWERS = 200000;
    // Free space left for the progress file: no history write starts below it (docs/history.md
    // has what a save takes).
    static constexpr std::uint64_t FREE_SPACE_RESERVE = 256 * 1024;

    // The free bytes of the file system holding a folder; nothing when they cannot be told.
    using FreeSpace = std::function<std::optional<std::uint64_t>(const std::string& folder)>;

    explicit SqliteHistory(std::int64_t keepAnswers = KEEP_ANSWERS);
    ~SqliteHistory() override;
    SqliteHistory(const SqliteHistory&) = delete;
    SqliteHistory& operator=(const SqliteHistory&) = delete;

    // Opens the history in the folder, starting one when there is none; one of schema version 1
    // is brought to 2 in place. A damaged one (or one of another schema) is logged, kept aside
    // under a new name and replaced by a new one. False
    // with a message when the history cannot be used now (full, read-only, too long a path, I/O);
    // the file is then left as it is.
    bool open(const std::string& folder, std::string& error);
    // The history a game records into, or null (one warning) when none can be used this run.
    // With too little free space it opens once there is room.
    static std::unique_ptr<SqliteHistory> openForGame(const std::string& folder,
                                                      FreeSpace freeSpace = systemFreeSpace);
    // The same without touching the file on the launch path, written by a thread of its own:
    // startCheck() (after the first frame) starts it, it opens and checks the file, then commits
    // what the game hands over in groups, at most every COMMIT_WINDOW_MS or at a flush. Records
    // given before the check wait for it and are then written, or dropped by the same rules as
    // openForGame's.
    static std::unique_ptr<SqliteHistory>
    openForGameAfterLaunch(const std::string& folder, FreeSpace freeSpace = systemFreeSpace);
    static constexpr int COMMIT_WINDOW_MS = 100;
    void startCheck();
    // Logs what the writer said; true once the check is done.
    bool takeCheckOutcome();
    // Waits until every record handed over is committed (or dropped), then stops the writer.
    void finishCheck();
    // Commits what was handed over now; waiting for it when asked.
    void flush(bool wait) override;
    // Opens an existing history to read while the game may be writing it; nothing is created,
    // moved or left behind, and no write permission is needed. A missing history reads as empty.
    bool openForReading(const std::string& folder, std::string& error);
    // Where a damaged history was moved by open(), or empty.
    const std::string& keptAsidePath() const { return keptAside; }

    bool recordAnswer(const PracticeAnswer& answer) override;
    bool recordExit(const LevelExit& exit) override;

    // Both lists oldest first; false with a message when the history cannot be read whole.
    bool read(std::vector<PracticeAnswer>& answers, std::vector<LevelExit>& exits,
              std::string& error) const;
    // The same, empty on a failure.
    std::vector<PracticeAnswer> answers() const;
    std::vector<LevelExit> exits() const;

    static std::string pathIn(const std::string& folder);
    static std::optional<std::uint64_t> systemFreeSpace(const std::string& folder);

private:
    enum class State { Checking, WaitingForRoom, Open, Off };
    using Record = std::variant<PracticeAnswer, LevelExit>;
    struct Check; // what the start-up check found

    bool openFile(const std::string& path, int flags, std::string& error);
    Check checkForWriting();
    Check inspect(std::string& version) const;
    Check runSchemaStep(const char* sql, const std::string& doing);
    Check checkTables(const std::string& version) const;
    bool prepareStatements(std::string& error);
    bool keepAside(const std::string& path, const std::string& why, std::string& error);
    bool hasRoom();
    bool readyToWrite();
    bool runInTransaction(const std::vector<Record>& records);
    void stopRecording(const std::string& why);
    void close();
    void writeOnWorker();
    void checkOnWorker();
    void say(bool warning, const std::string& line);
    void logWhatTheWriterSaid();
    bool write(const std::vector<Record>& records);
    bool insert(const Record& record);
    bool recordNow(const Record& record);

    std::int64_t keep;
    std::string folder;
    FreeSpace freeSpace;
    State state = State::Off;
    bool paused = false;
    sqlite3* db = nullptr;
    sqlite3_stmt* insertAnswer = nullptr;
    sqlite3_stmt* insertExit = nullptr;
    sqlite3_stmt* trimAnswers = nullptr;
    sqlite3_stmt* trimExits = nullptr;
    std::string keptAside;
    bool readsVersion1 = false;
    // The writer: its thread and what it shares with the game thread under the lock (the
    // records handed over, flush requests, what it would have logged: the log is the game
    // thread's). The connection is the writer's alone while it runs.
    bool asynchronous = false;
    std::thread writer;
    std::mutex lock;
    std::condition_variable wake;
    std::vector<Record> handedOver;
    std::uint64_t flushesAsked = 0;
    std::uint64_t flushesDone = 0;
    bool quitting = false;
    std::atomic<bool> checked{false};
    std::vector<std::pair<bool, std::string>> heldLog;
};
