#include "host/SqliteHistory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

// The columns each table must have, as this version writes and reads them; a version 1 history
// has all but the practice marker.
struct TableColumns {
    const char* table;
    std::vector<const char*> columns;
};
const TableColumns TABLES[] = {
    {"answers",
     {"id", "answered_at", "utc_offset_minutes", "level", "exercise", "operation", "first_operand",
      "second_operand", "correct_result", "given_answer", "is_right", "seconds", "input",
      "practice"}},
    {"level_exits", {"id", "left_at", "utc_offset_minutes", "level", "answered"}},
};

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

constexpr const char* VERSION_2_ONLY = "practice";

// Versions this one reads: its own, and version 1, which it brings up to its own.
bool isKnownVersion(const std::string& version) {
    return version == "1" || version == std::to_string(SqliteHistory::SCHEMA_VERSION);
}

// Only these say the file itself is bad; full, read-only, busy or I/O say nothing about it.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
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

// The renames of a kept-aside history are durable before a new history is started.
void syncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// SQLite refuses a database whose full path (with "-wal") is longer than its file system layer
// allows; said plainly instead of "unable to open database file".
bool fitsSqlitePath(const std::string& path, std::string& error) {
    std::error_code failure;
    const std::string absolute = std::filesystem::absolute(path, failure).string();
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const std::size_t limit = vfs != nullptr ? static_cast<std::size_t>(vfs->mxPathname) : 512;
    const std::size_t length = (failure ? path : absolute).size() + std::strlen("-wal");
    if (length < limit) {
        return true;
    }
    error = "the path of the history " + path + " is " + std::to_string(length) +
            " bytes with its -wal, longer than SQLite takes (" + std::to_string(limit - 1) + ")";
    return false;
}

// A file: URI for SQLite: every byte but unreserved ones and '/' percent-encoded.
std::string uriOf(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("/-._~", c) != nullptr) {
            uri += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            uri += escaped;
        }
    }
    return uri;
}

// Nothing the game has not written is committed to the main file: no -wal, or an empty one.
bool walIsEmpty(const std::string& path) {
    struct stat info {};
    return ::stat((path + "-wal").c_str(), &info) != 0 ? errno == ENOENT
                                                       : S_ISREG(info.st_mode) && info.st_size == 0;
}

std::string textColumn(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

struct SqliteHistory::Check {
    enum Kind { Usable, Damaged, Failed };
    Kind kind = Usable;
    std::string why;

    static Check usable() { return {}; }
    // What the last call on the connection said, damage or not by its code.
    static Check ofLastError(sqlite3* db, const std::string& doing) {
        return {isDamage(sqlite3_extended_errcode(db)) ? Damaged : Failed,
                doing + ": " + sqlite3_errmsg(db)};
    }
};

SqliteHistory::SqliteHistory(std::int64_t keepAnswers) : keep(keepAnswers) {}

SqliteHistory::~SqliteHistory() {
    finishCheck();
    close();
}

namespace {

void logLine(bool warning, const std::string& line) {
    if (warning) {
        engine::logWarning("%s", line.c_str());
    } else {
        engine::log("%s", line.c_str());
    }
}

} // namespace

// The writer's lines (all a history written by a thread of its own says) wait for the game
// thread, which owns the log.
void SqliteHistory::say(bool warning, const std::string& line) {
    if (asynchronous) {
        std::lock_guard<std::mutex> held(lock);
        heldLog.emplace_back(warning, line);
    } else {
        logLine(warning, line);
    }
}

void SqliteHistory::logWhatTheWriterSaid() {
    std::vector<std::pair<bool, std::string>> lines;
    {
        std::lock_guard<std::mutex> held(lock);
        lines.swap(heldLog);
    }
    for (const auto& [warning, line] : lines) {
        logLine(warning, line);
    }
}

std::string SqliteHistory::pathIn(const std::string& folder) {
    return folder + "/" + FILE_NAME;
}

std::optional<std::uint64_t> SqliteHistory::systemFreeSpace(const std::string& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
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
    // A crafted file's schema may not run code or be written around.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return true;
}

// Everything is checked before anything is written: a damaged file is kept aside as it was.
SqliteHistory::Check SqliteHistory::checkForWriting() {
    if (sqlite3_db_readonly(db, "main") == 1) {
        return {Check::Failed, "the history is read-only for this user"};
    }
    std::string version;
    Check check = inspect(version);
    if (check.kind != Check::Usable) {
        return check;
    }
    std::string mode;
    if (!queryText(db, "PRAGMA journal_mode = WAL", mode)) {
        return Check::ofLastError(db, "cannot use write-ahead logging");
    }
    if (mode != "wal") {
        return {Check::Failed, "the journal mode stays " + mode};
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        return {Check::Failed, "the history is read-only for this user"};
    }
    if (version == "0") {
        return runSchemaStep(SCHEMA, "cannot make the tables");
    }
    if (version == "1") {
        check = runSchemaStep(MIGRATE_FROM_1, "cannot bring schema version 1 to 2");
        if (check.kind == Check::Usable) {
            say(false, "History: brought from schema version 1 to 2");
        }
        return check;
    }
    return Check::usable();
}

// "0" for an empty file (no tables yet), else the file's version once it passed its checks.
SqliteHistory::Check SqliteHistory::inspect(std::string& version) const {
    std::string tables;
    if (!queryText(db, "PRAGMA user_version", version) ||
        !queryText(db, "SELECT count(*) FROM sqlite_master", tables)) {
        return Check::ofLastError(db, "cannot read the schema");
    }
    if (version == "0" && tables == "0") {
        return Check::usable();
    }
    if (!isKnownVersion(version)) {
        return {Check::Damaged,
                "schema version " + version + " is not " + std::to_string(SCHEMA_VERSION)};
    }
    std::string check;
    if (!queryText(db, "PRAGMA quick_check", check)) {
        return Check::ofLastError(db, "cannot check the history");
    }
    if (check != "ok") {
        return {Check::Damaged, "integrity check: " + check};
    }
    return checkTables(version);
}

SqliteHistory::Check SqliteHistory::runSchemaStep(const char* sql, const std::string& doing) {
    if (!exec(db, "BEGIN IMMEDIATE") || !exec(db, sql) || !exec(db, "COMMIT")) {
        Check failed = Check::ofLastError(db, doing);
        exec(db, "ROLLBACK");
        return failed;
    }
    return Check::usable();
}

SqliteHistory::Check SqliteHistory::checkTables(const std::string& version) const {
    for (const TableColumns& table : TABLES) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &s, nullptr) !=
            SQLITE_OK) {
            return Check::ofLastError(db, "cannot read the tables");
        }
        sqlite3_bind_text(s, 1, table.table, -1, SQLITE_STATIC);
        std::vector<std::string> found;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(s)) == SQLITE_ROW) {
            found.push_back(textColumn(s, 0));
        }
        sqlite3_finalize(s);
        if (step != SQLITE_DONE) {
            return Check::ofLastError(db, "cannot read the tables");
        }
        for (const char* column : table.columns) {
            const bool needed = version != "1" || std::string(column) != VERSION_2_ONLY;
            if (needed && std::find(found.begin(), found.end(), column) == found.end()) {
                return {Check::Damaged,
                        std::string("the table ") + table.table + " has no column " + column};
            }
        }
    }
    return Check::usable();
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
    syncFolderOf(path);
    keptAside = aside;
    say(true, "History: " + path + " cannot be used (" + why + "); kept aside as " + aside +
                  ", a new history starts");
    return true;
}

bool SqliteHistory::open(const std::string& dataFolder, std::string& error) {
    folder = dataFolder;
    state = State::Off;
    const std::string path = pathIn(folder);
    keptAside.clear();
    if (!fitsSqlitePath(path, error)) {
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) {
            return false;
        }
        const Check check = checkForWriting();
        if (check.kind == Check::Usable) {
            if (!exec(db, "PRAGMA synchronous = FULL") || !prepareStatements(error)) {
                error = error.empty()
                            ? std::string("cannot set up the history: ") + sqlite3_errmsg(db)
                            : error;
                close();
                return false;
            }
            state = State::Open;
            return true;
        }
        // Only damage moves the file; anything else leaves it for the next start.
        if (check.kind == Check::Failed || attempt > 0) {
            error = (attempt > 0 ? "cannot start a new history " : "cannot use the history ") +
                    path + ": " + check.why;
            close();
            return false;
        }
        if (!keepAside(path, check.why, error)) {
            return false;
        }
    }
    return false;
}

std::unique_ptr<SqliteHistory> SqliteHistory::openForGame(const std::string& folder,
                                                          FreeSpace freeSpace) {
    auto history = std::make_unique<SqliteHistory>();
    history->folder = folder;
    history->freeSpace = std::move(freeSpace);
    if (!history->hasRoom()) {
        history->state = State::WaitingForRoom;
        return history;
    }
    std::string error;
    if (!history->open(folder, error)) {
        engine::logWarning("History: %s; answers are not recorded this run", error.c_str());
        return nullptr;
    }
    return history;
}

std::unique_ptr<SqliteHistory> SqliteHistory::openForGameAfterLaunch(const std::string& folder,
                                                                     FreeSpace freeSpace) {
    auto history = std::make_unique<SqliteHistory>();
    history->folder = folder;
    history->freeSpace = std::move(freeSpace);
    history->asynchronous = true;
    return history;
}

void SqliteHistory::startCheck() {
    std::lock_guard<std::mutex> held(lock);
    if (asynchronous && !writer.joinable() && !quitting) {
        writer = std::thread([this] { writeOnWorker(); });
    }
}

// The check, alone on the writer before anything is written.
void SqliteHistory::checkOnWorker() {
    const std::optional<std::uint64_t> free = freeSpace ? freeSpace(folder) : std::nullopt;
    if (free && *free < FREE_SPACE_RESERVE) {
        state = State::WaitingForRoom; // opened at the first write with room, as openForGame's
        return;
    }
    std::string error;
    if (!open(folder, error)) {
        say(true, "History: " + (error.empty() ? "cannot open " + pathIn(folder) : error) +
                      "; answers are not recorded this run");
        state = State::Off;
    }
}

// A group is taken when the window since the last commit is over, or at once for a flush.
void SqliteHistory::writeOnWorker() {
    checkOnWorker();
    checked.store(true);
    std::unique_lock<std::mutex> held(lock);
    auto lastCommit = std::chrono::steady_clock::now() - std::chrono::hours(1);
    for (;;) {
        wake.wait(held,
                  [&] { return !handedOver.empty() || flushesAsked > flushesDone || quitting; });
        wake.wait_until(held, lastCommit + std::chrono::milliseconds(COMMIT_WINDOW_MS),
                        [&] { return flushesAsked > flushesDone || quitting; });
        std::vector<Record> group;
        group.swap(handedOver);
        const std::uint64_t serving = flushesAsked;
        const bool last = quitting;
        held.unlock();
        if (!group.empty()) {
            write(group);
            lastCommit = std::chrono::steady_clock::now();
        }
        held.lock();
        flushesDone = serving;
        wake.notify_all();
        if (last && handedOver.empty()) {
            break;
        }
    }
}

bool SqliteHistory::takeCheckOutcome() {
    logWhatTheWriterSaid();
    return !asynchronous || checked.load();
}

void SqliteHistory::flush(bool wait) {
    if (!asynchronous) {
        return;
    }
    startCheck(); // a flush before the first frame still writes
    {
        std::unique_lock<std::mutex> held(lock);
        const std::uint64_t asked = ++flushesAsked;
        wake.notify_all();
        if (wait) {
            wake.wait(held, [&] { return flushesDone >= asked || !writer.joinable(); });
        }
    }
    logWhatTheWriterSaid();
}

void SqliteHistory::finishCheck() {
    if (!asynchronous) {
        return;
    }
    startCheck();
    {
        std::lock_guard<std::mutex> held(lock);
        quitting = true;
    }
    wake.notify_all();
    if (writer.joinable()) {
        writer.join();
    }
    logWhatTheWriterSaid();
}

bool SqliteHistory::openForReading(const std::string& dataFolder, std::string& error) {
    const std::string path = pathIn(dataFolder);
    close();
    state = State::Off;
    // A folder whose history SQLite cannot open never has one: said, not read as empty.
    if (!fitsSqlitePath(path, error)) {
        return false;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
        return true;
    }
    // With nothing in the -wal everything is in the main file, which SQLite may then read as
    // immutable: no -shm is made, so no write permission is needed and nothing is left behind.
    const std::string uri = uriOf(path) + (walIsEmpty(path) ? "?immutable=1" : "?mode=ro");
    if (!openFile(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, error)) {
        return false;
    }
    std::string version;
    std::string tables;
    if (!queryText(db, "PRAGMA user_version", version) ||
        !queryText(db, "SELECT count(*) FROM sqlite_master", tables)) {
        error = "cannot read the history " + path + ": " + sqlite3_errmsg(db);
        close();
        return false;
    }
    if (version == "0" && tables == "0") {
        close(); // an empty file: a history that never got its first record
        return true;
    }
    if (!isKnownVersion(version)) {
        error = "cannot read the history " + path + ": schema version " + version + " is not " +
                std::to_string(SCHEMA_VERSION);
        close();
        return false;
    }
    // Read in place, not moved up: a version 1 history has no practice marker.
    readsVersion1 = version == "1";
    const Check tablesCheck = checkTables(version);
    if (tablesCheck.kind != Check::Usable) {
        error = "cannot read the history " + path + ": " + tablesCheck.why;
        close();
        return false;
    }
    return true;
}

// The next save's room comes first. Said once when records start to be lost for lack of room
// and once when one is kept again.
bool SqliteHistory::hasRoom() {
    const std::optional<std::uint64_t> free = freeSpace ? freeSpace(folder) : std::nullopt;
    if (free && *free < FREE_SPACE_RESERVE) {
        if (!paused) {
            say(true, "History: less than " + std::to_string(FREE_SPACE_RESERVE / 1024) +
                          " KB free in " + folder +
                          "; answers are not recorded until there is room, the progress comes "
                          "first");
        }
        paused = true;
        return false;
    }
    return true;
}

// Checked before every write: there is room, the history is open (once there is room), and it
// is still the file in the data folder.
bool SqliteHistory::readyToWrite() {
    if (state == State::Off || !hasRoom()) {
        return false;
    }
    std::string error;
    if (state == State::WaitingForRoom && !open(folder, error)) {
        stopRecording(error);
        return false;
    }
    int moved = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
        stopRecording("the history file " + pathIn(folder) + " was moved or deleted");
        return false;
    }
    return true;
}

void SqliteHistory::stopRecording(const std::string& why) {
    say(true, "History: " + why + "; answers are not recorded for the rest of this run");
    close();
    state = State::Off;
}

// One statement per record, then the oldest beyond the kept number go; false when the record
// cannot be bound (an operation the game does not know is not stored) or the step fails.
bool SqliteHistory::insert(const Record& record) {
    sqlite3_stmt* s = nullptr;
    if (const auto* a = std::get_if<PracticeAnswer>(&record)) {
        const char* operation = LevelCatalogue::operationName(a->operation);
        if (operation == nullptr) {
            return true; // skipped, the others go in
        }
        s = insertAnswer;
        sqlite3_bind_int64(s, 1, a->answeredAtMillis);
        sqlite3_bind_int(s, 2, a->utcOffsetMinutes);
        sqlite3_bind_int(s, 3, a->level);
        sqlite3_bind_int(s, 4, a->exercise);
        sqlite3_bind_text(s, 5, operation, -1, SQLITE_STATIC);
        sqlite3_bind_int(s, 6, a->first);
        sqlite3_bind_int(s, 7, a->second);
        sqlite3_bind_int(s, 8, a->correctResult);
        sqlite3_bind_int(s, 9, a->givenAnswer);
        sqlite3_bind_int(s, 10, a->right ? 1 : 0);
        sqlite3_bind_double(s, 11, a->seconds);
        sqlite3_bind_text(s, 12, a->keypad ? "keypad" : "buttons", -1, SQLITE_STATIC);
        sqlite3_bind_int(s, 13, a->practice ? 1 : 0);
    } else {
        const LevelExit& e = std::get<LevelExit>(record);
        s = insertExit;
        sqlite3_bind_int64(s, 1, e.leftAtMillis);
        sqlite3_bind_int(s, 2, e.utcOffsetMinutes);
        sqlite3_bind_int(s, 3, e.level);
        sqlite3_bind_int(s, 4, e.answered);
    }
    bool done = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    sqlite3_stmt* trim = s == insertAnswer ? trimAnswers : trimExits;
    if (done) {
        sqlite3_bind_int64(trim, 1, sqlite3_last_insert_rowid(db) - keep);
        done = sqlite3_step(trim) == SQLITE_DONE;
        sqlite3_reset(trim);
    }
    return done;
}

// The records in one committed transaction: all of them or none.
bool SqliteHistory::runInTransaction(const std::vector<Record>& records) {
    bool done = exec(db, "BEGIN IMMEDIATE");
    for (std::size_t i = 0; done && i < records.size(); ++i) {
        done = insert(records[i]);
    }
    if (done && exec(db, "COMMIT")) {
        if (paused) {
            say(false, "History: there is room again in " + folder + "; answers are recorded");
            paused = false;
        }
        return true;
    }
    const int code = sqlite3_extended_errcode(db);
    const std::string why = sqlite3_errmsg(db);
    exec(db, "ROLLBACK");
    if ((code & 0xff) == SQLITE_FULL) {
        // The disk filled between the check and the write: wait for room like below the reserve.
        if (!paused) {
            say(true, "History: " + why + "; answers are not recorded until there is room");
        }
        paused = true;
        return false;
    }
    stopRecording(why);
    return false;
}

bool SqliteHistory::write(const std::vector<Record>& records) {
    return readyToWrite() && runInTransaction(records);
}

bool SqliteHistory::recordAnswer(const PracticeAnswer& answer) {
    return recordNow(answer);
}

bool SqliteHistory::recordExit(const LevelExit& exit) {
    return recordNow(exit);
}

// Handed to the writer (true: it is kept for it), or written now by a history of its own.
bool SqliteHistory::recordNow(const Record& record) {
    if (!asynchronous) {
        const auto* answer = std::get_if<PracticeAnswer>(&record);
        if (answer != nullptr && LevelCatalogue::operationName(answer->operation) == nullptr) {
            return false;
        }
        return write({record});
    }
    bool logged = false;
    {
        std::lock_guard<std::mutex> held(lock);
        handedOver.push_back(record);
        if (handedOver.size() == 1) {
            wake.notify_one(); // the writer waits for a first record, then for its window
        }
        logged = !heldLog.empty();
    }
    if (logged) {
        logWhatTheWriterSaid();
    }
    return true;
}

namespace {

PracticeAnswer answerOfRow(sqlite3_stmt* s) {
    PracticeAnswer a;
    a.answeredAtMillis = sqlite3_column_int64(s, 0);
    a.utcOffsetMinutes = sqlite3_column_int(s, 1);
    a.level = sqlite3_column_int(s, 2);
    a.exercise = sqlite3_column_int(s, 3);
    a.operation =
        LevelCatalogue::operationFromName(reinterpret_cast<const char*>(sqlite3_column_text(s, 4)));
    a.first = sqlite3_column_int(s, 5);
    a.second = sqlite3_column_int(s, 6);
    a.correctResult = sqlite3_column_int(s, 7);
    a.givenAnswer = sqlite3_column_int(s, 8);
    a.right = sqlite3_column_int(s, 9) != 0;
    a.seconds = sqlite3_column_double(s, 10);
    a.keypad = textColumn(s, 11) == "keypad";
    a.practice = sqlite3_column_int(s, 12) != 0;
    return a;
}

LevelExit exitOfRow(sqlite3_stmt* s) {
    LevelExit e;
    e.leftAtMillis = sqlite3_column_int64(s, 0);
    e.utcOffsetMinutes = sqlite3_column_int(s, 1);
    e.level = sqlite3_column_int(s, 2);
    e.answered = sqlite3_column_int(s, 3);
    return e;
}

// Every row of a query through the row reader; false when the query stops on an error.
template <typename Row, typename Reader>
bool readRows(sqlite3* db, const char* sql, Reader reader, std::vector<Row>& rows,
              std::string& error) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        error = std::string("cannot read the history: ") + sqlite3_errmsg(db);
        return false;
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(s)) == SQLITE_ROW) {
        rows.push_back(reader(s));
    }
    if (step != SQLITE_DONE) {
        error = std::string("cannot read the history: ") + sqlite3_errmsg(db);
    }
    sqlite3_finalize(s);
    return step == SQLITE_DONE;
}

} // namespace

bool SqliteHistory::read(std::vector<PracticeAnswer>& answers, std::vector<LevelExit>& exits,
                         std::string& error) const {
    answers.clear();
    exits.clear();
    if (db == nullptr) {
        return true;
    }
    const std::string answersQuery =
        std::string("SELECT answered_at, utc_offset_minutes, level, exercise, operation, "
                    "first_operand, second_operand, correct_result, given_answer, is_right, "
                    "seconds, input, ") +
        (readsVersion1 ? "0" : "practice") + " FROM answers ORDER BY id";
    return readRows(db, answersQuery.c_str(), answerOfRow, answers, error) &&
           readRows(db,
                    "SELECT left_at, utc_offset_minutes, level, answered FROM level_exits "
                    "ORDER BY id",
                    exitOfRow, exits, error);
}

std::vector<PracticeAnswer> SqliteHistory::answers() const {
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
    std::string error;
    return read(answers, exits, error) ? answers : std::vector<PracticeAnswer>{};
}

std::vector<LevelExit> SqliteHistory::exits() const {
    std::vector<PracticeAnswer> answers;
    std::vector<LevelExit> exits;
    std::string error;
    return read(answers, exits, error) ? exits : std::vector<LevelExit>{};
}
