#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/PracticeHistoryBackend.h"

struct sqlite3;
struct sqlite3_stmt;

// The practice history in an SQLite database beside the progress file (docs/history.md has the
// schema). Write-ahead logging and one committed transaction per record: a process killed at
// any moment loses at most the record being written. Only the latest answers are kept.
class SqliteHistory : public PracticeHistoryBackend {
public:
    static constexpr const char* FILE_NAME = "history.sqlite";
    static constexpr int SCHEMA_VERSION = 2;
    static constexpr std::int64_t KEEP_ANSWERS = 200000;

    explicit SqliteHistory(std::int64_t keepAnswers = KEEP_ANSWERS);
    ~SqliteHistory() override;
    SqliteHistory(const SqliteHistory&) = delete;
    SqliteHistory& operator=(const SqliteHistory&) = delete;

    // Opens the history in the folder, starting one when there is none; one of schema version 1
    // is brought to 2 in place. A damaged or unknown one is logged, kept aside under a new name and
    // replaced by a new one. False (with a message) only when no history can be kept in the folder
    // at all.
    bool open(const std::string& folder, std::string& error);
    // The history a game records into, or null (logged) when none can be kept: the game then
    // plays on without one.
    static std::unique_ptr<SqliteHistory> openForGame(const std::string& folder);
    // Opens an existing history to read while the game may be writing it; nothing is created
    // or moved. A missing history reads as empty.
    bool openForReading(const std::string& folder, std::string& error);
    // Where a damaged history was moved by open(), or empty.
    const std::string& keptAsidePath() const { return keptAside; }

    bool recordAnswer(const PracticeAnswer& answer) override;
    bool recordExit(const LevelExit& exit) override;

    // Oldest first.
    std::vector<PracticeAnswer> answers() const;
    std::vector<LevelExit> exits() const;

    static std::string pathIn(const std::string& folder);

private:
    bool openFile(const std::string& path, int flags, std::string& error);
    // Empty when the database holds our schema (made when it was empty), else why not.
    std::string prepareSchema();
    bool prepareStatements(std::string& error);
    bool keepAside(const std::string& path, const std::string& why, std::string& error);
    bool runInTransaction(sqlite3_stmt* insert);
    void close();

    std::int64_t keep;
    sqlite3* db = nullptr;
    sqlite3_stmt* insertAnswer = nullptr;
    sqlite3_stmt* insertExit = nullptr;
    sqlite3_stmt* trimAnswers = nullptr;
    sqlite3_stmt* trimExits = nullptr;
    std::string keptAside;
    bool readsVersion1 = false;
};
