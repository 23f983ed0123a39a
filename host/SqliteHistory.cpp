#include "host/SqliteHistory.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>

#include "engine/base/Log.h"
#include "game/LevelCatalogue.h"

namespace {

constexpr int BUSY_TIMEOUT_MS = 2000;

const char* const SCHEMA = R"sql(
CREATE TABLE answers (
    id INTEGER PRIMARY KEY,
    answered_at INTEGER NOT NULL,
    utc_offset_minutes INTEGER NOT NULL,
    level INTEGER NOT NULL,
    exercise INTEGER NOT NULL,
    operation TEXT NOT NULL,
    first_operand INTEGER NOT NULL,
    second_operand INTEGER NOT NULL,
    correct_result INTEGER NOT NULL,
    given_answer INTEGER NOT NULL,
    is_right INTEGER NOT NULL,
    seconds REAL NOT NULL,
    input TEXT NOT NULL,
    practice INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE level_exits (
    id INTEGER PRIMARY KEY,
    left_at INTEGER NOT NULL,
    utc_offset_minutes INTEGER NOT NULL,
    level INTEGER NOT NULL,
    answered INTEGER NOT NULL
);
PRAGMA user_version = 2;
)sql";

// Version 1 had no practice rounds: its answers were all played in levels.
const char* const MIGRATE_FROM_1 = R"sql(
ALTER TABLE answers ADD COLUMN practice INTEGER NOT NULL DEFAULT 0;
PRAGMA user_version = 2;
)sql";

const char* const INSERT_ANSWER =
    "INSERT INTO answers (answered_at, utc_offset_minutes, level, exercise, operation, "
    "first_operand, second_operand, correct_result, given_answer, is_right, seconds, input, "
    "practice) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
const char* const INSERT_EXIT = "INSERT INTO level_exits (left_at, utc_offset_minutes, level, "
                                "answered) VALUES (?1, ?2, ?3, ?4)";
// Ids only grow and only the oldest go, so the latest N are the ids above the newest minus N.
const char* const TRIM_ANSWERS = "DELETE FROM answers WHERE id <= ?1";
const char* const TRIM_EXITS = "DELETE FROM level_exits WHERE id <= ?1";

// The first column of the first row of a query as text; empty when there is none.
bool queryText(sqlite3* db, const char* sql, std::string& text) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        return false;
    }
    const int step = sqlite3_step(statement);
    text.clear();
    if (step == SQLITE_ROW) {
        if (const unsigned char* value = sqlite3_column_text(statement, 0)) {
            text = reinterpret_cast<const char*>(value);
        }
    }
    sqlite3_finalize(statement);
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs the statements in one transaction; empty when done, else why not.
std::string execInTransaction(sqlite3* db, const char* sql) {
    if (!exec(db, "BEGIN IMMEDIATE") || !exec(db, sql) || !exec(db, "COMMIT")) {
        const std::string why = sqlite3_errmsg(db);
        exec(db, "ROLLBACK");
        return why;
    }
    return "";
}

bool isKnownVersion(const std::string& version) {
    return version == "1" || version == std::to_string(SqliteHistory::SCHEMA_VERSION);
}

std::string asideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char stamp[32] = "unknown";
    if (::gmtime_r(&now, &utc) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    }
    std::string aside = path + ".damaged-" + stamp;
    for (int n = 2; std::filesystem::exists(aside); ++n) {
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    return aside;
}

} // namespace

SqliteHistory::SqliteHistory(std::int64_t keepAnswers) : keep(keepAnswers) {}

SqliteHistory::~SqliteHistory() {
    close();
}

std::string SqliteHistory::pathIn(const std::string& folder) {
    return folder + "/" + FILE_NAME;
}

void SqliteHistory::close() {
    for (sqlite3_stmt** statement : {&insertAnswer, &insertExit, &trimAnswers, &trimExits}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db != nullptr) {
        sqlite3_close(db);
        db = nullptr;
    }
    readsVersion1 = false;
}

bool SqliteHistory::openFile(const std::string& path, int flags, std::string& error) {
    close();
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open the history " + path + ": " +
                (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        close();
        return false;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    return true;
}

std::string SqliteHistory::prepareSchema() {
    std::string version;
    std::string tables;
    if (!queryText(db, "PRAGMA user_version", version) ||
        !queryText(db, "SELECT count(*) FROM sqlite_master", tables)) {
        return sqlite3_errmsg(db);
    }
    if (version == "0" && tables == "0") {
        const std::string why = execInTransaction(db, SCHEMA);
        return why.empty() ? "" : "cannot make the tables: " + why;
    }
    if (!isKnownVersion(version)) {
        return "schema version " + version + " is not " + std::to_string(SCHEMA_VERSION);
    }
    std::string check;
    if (!queryText(db, "PRAGMA quick_check", check)) {
        return sqlite3_errmsg(db);
    }
    if (check != "ok") {
        return "integrity check: " + check;
    }
    std::string ours;
    queryText(db,
              "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('answers', "
              "'level_exits')",
              ours);
    if (ours != "2") {
        return "the answers or level_exits table is missing";
    }
    if (version == "1") {
        const std::string why = execInTransaction(db, MIGRATE_FROM_1);
        if (!why.empty()) {
            return "cannot bring schema version 1 to 2: " + why;
        }
        engine::log("History: brought from schema version 1 to 2");
    }
    return "";
}

bool SqliteHistory::prepareStatements(std::string& error) {
    const std::pair<const char*, sqlite3_stmt**> statements[] = {{INSERT_ANSWER, &insertAnswer},
                                                                 {INSERT_EXIT, &insertExit},
                                                                 {TRIM_ANSWERS, &trimAnswers},
                                                                 {TRIM_EXITS, &trimExits}};
    for (const auto& [sql, statement] : statements) {
        if (sqlite3_prepare_v2(db, sql, -1, statement, nullptr) != SQLITE_OK) {
            error = std::string("cannot prepare the history's statements: ") + sqlite3_errmsg(db);
            return false;
        }
    }
    return true;
}

bool SqliteHistory::keepAside(const std::string& path, const std::string& why, std::string& error) {
    close();
    const std::string aside = asideName(path);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code failure;
        if (!std::filesystem::exists(path + suffix)) {
            continue;
        }
        std::filesystem::rename(path + suffix, aside + suffix, failure);
        if (failure) {
            error = "cannot keep the damaged history " + path + " aside: " + failure.message();
            return false;
        }
    }
    keptAside = aside;
    engine::logWarning("History: %s cannot be used (%s); kept aside as %s, a new history starts",
                       path.c_str(), why.c_str(), aside.c_str());
    return true;
}

bool SqliteHistory::open(const std::string& folder, std::string& error) {
    const std::string path = pathIn(folder);
    keptAside.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) {
            return false;
        }
        // WAL first: a damaged file shows itself here or in the schema check.
        std::string mode;
        std::string why;
        if (!queryText(db, "PRAGMA journal_mode = WAL", mode) || mode != "wal") {
            why = mode.empty() ? sqlite3_errmsg(db) : "journal mode " + mode;
        } else {
            why = prepareSchema();
        }
        if (why.empty()) {
            if (!exec(db, "PRAGMA synchronous = FULL") || !prepareStatements(error)) {
                close();
                return false;
            }
            return true;
        }
        if (attempt > 0 || !keepAside(path, why, error)) {
            if (attempt > 0) {
                error = "cannot start a new history " + path + ": " + why;
            }
            close();
            return false;
        }
    }
    return false;
}

std::unique_ptr<SqliteHistory> SqliteHistory::openForGame(const std::string& folder) {
    auto history = std::make_unique<SqliteHistory>();
    std::string error;
    if (!history->open(folder, error)) {
        engine::logError("History: %s; answers are not kept", error.c_str());
        return nullptr;
    }
    return history;
}

bool SqliteHistory::openForReading(const std::string& folder, std::string& error) {
    const std::string path = pathIn(folder);
    close();
    if (!std::filesystem::exists(path)) {
        return true;
    }
    if (!openFile(path, SQLITE_OPEN_READONLY, error)) {
        return false;
    }
    std::string version;
    if (!queryText(db, "PRAGMA user_version", version)) {
        error = "cannot read the history " + path + ": " + sqlite3_errmsg(db);
        close();
        return false;
    }
    if (!isKnownVersion(version)) {
        error = "cannot read the history " + path + ": schema version " + version + " is not " +
                std::to_string(SCHEMA_VERSION);
        close();
        return false;
    }
    readsVersion1 = version == "1";
    return true;
}

bool SqliteHistory::runInTransaction(sqlite3_stmt* insert) {
    sqlite3_stmt* trim = insert == insertAnswer ? trimAnswers : trimExits;
    if (!exec(db, "BEGIN IMMEDIATE")) {
        sqlite3_reset(insert);
        return false;
    }
    bool done = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    if (done) {
        sqlite3_bind_int64(trim, 1, sqlite3_last_insert_rowid(db) - keep);
        done = sqlite3_step(trim) == SQLITE_DONE;
        sqlite3_reset(trim);
    }
    if (done && exec(db, "COMMIT")) {
        return true;
    }
    engine::logWarning("History: %s", sqlite3_errmsg(db));
    exec(db, "ROLLBACK");
    return false;
}

bool SqliteHistory::recordAnswer(const PracticeAnswer& a) {
    const char* operation = LevelCatalogue::operationName(a.operation);
    if (insertAnswer == nullptr || operation == nullptr) {
        return false;
    }
    sqlite3_stmt* s = insertAnswer;
    sqlite3_bind_int64(s, 1, a.answeredAtMillis);
    sqlite3_bind_int(s, 2, a.utcOffsetMinutes);
    sqlite3_bind_int(s, 3, a.level);
    sqlite3_bind_int(s, 4, a.exercise);
    sqlite3_bind_text(s, 5, operation, -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 6, a.first);
    sqlite3_bind_int(s, 7, a.second);
    sqlite3_bind_int(s, 8, a.correctResult);
    sqlite3_bind_int(s, 9, a.givenAnswer);
    sqlite3_bind_int(s, 10, a.right ? 1 : 0);
    sqlite3_bind_double(s, 11, a.seconds);
    sqlite3_bind_text(s, 12, a.keypad ? "keypad" : "buttons", -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 13, a.practice ? 1 : 0);
    return runInTransaction(s);
}

bool SqliteHistory::recordExit(const LevelExit& e) {
    if (insertExit == nullptr) {
        return false;
    }
    sqlite3_bind_int64(insertExit, 1, e.leftAtMillis);
    sqlite3_bind_int(insertExit, 2, e.utcOffsetMinutes);
    sqlite3_bind_int(insertExit, 3, e.level);
    sqlite3_bind_int(insertExit, 4, e.answered);
    return runInTransaction(insertExit);
}

std::vector<PracticeAnswer> SqliteHistory::answers() const {
    std::vector<PracticeAnswer> rows;
    sqlite3_stmt* s = nullptr;
    // A version 1 history read in place (read-only, so not migrated) has no practice column.
    const std::string query = std::string("SELECT answered_at, utc_offset_minutes, level, "
                                          "exercise, operation, first_operand, second_operand, "
                                          "correct_result, given_answer, is_right, seconds, "
                                          "input, ") +
                              (readsVersion1 ? "0" : "practice") + " FROM answers ORDER BY id";
    if (db == nullptr || sqlite3_prepare_v2(db, query.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        return rows;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        PracticeAnswer a;
        a.answeredAtMillis = sqlite3_column_int64(s, 0);
        a.utcOffsetMinutes = sqlite3_column_int(s, 1);
        a.level = sqlite3_column_int(s, 2);
        a.exercise = sqlite3_column_int(s, 3);
        a.operation = LevelCatalogue::operationFromName(
            reinterpret_cast<const char*>(sqlite3_column_text(s, 4)));
        a.first = sqlite3_column_int(s, 5);
        a.second = sqlite3_column_int(s, 6);
        a.correctResult = sqlite3_column_int(s, 7);
        a.givenAnswer = sqlite3_column_int(s, 8);
        a.right = sqlite3_column_int(s, 9) != 0;
        a.seconds = sqlite3_column_double(s, 10);
        const unsigned char* input = sqlite3_column_text(s, 11);
        a.keypad =
            input != nullptr && std::string(reinterpret_cast<const char*>(input)) == "keypad";
        a.practice = sqlite3_column_int(s, 12) != 0;
        rows.push_back(a);
    }
    sqlite3_finalize(s);
    return rows;
}

std::vector<LevelExit> SqliteHistory::exits() const {
    std::vector<LevelExit> rows;
    sqlite3_stmt* s = nullptr;
    if (db == nullptr || sqlite3_prepare_v2(db,
                                            "SELECT left_at, utc_offset_minutes, level, answered "
                                            "FROM level_exits ORDER BY id",
                                            -1, &s, nullptr) != SQLITE_OK) {
        return rows;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        LevelExit e;
        e.leftAtMillis = sqlite3_column_int64(s, 0);
        e.utcOffsetMinutes = sqlite3_column_int(s, 1);
        e.level = sqlite3_column_int(s, 2);
        e.answered = sqlite3_column_int(s, 3);
        rows.push_back(e);
    }
    sqlite3_finalize(s);
    return rows;
}
