// The practice report over a full history (200,000 answers, about ten years of daily play):
// reading it from SQLite, computing the report, and writing the page with its CSV. A single
// pass over the answers is the reference the report's time is compared with.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "game/LevelCatalogue.h"
#include "game/PracticeScheduler.h"
#include "host/HistoryCsv.h"
#include "host/PracticeReport.h"
#include "host/ReportPage.h"
#include "host/SqliteHistory.h"

namespace {

constexpr std::int64_t DAY = 86400000;
constexpr std::int64_t NOW = 1797768000000; // 2026-12-20 12:00 UTC

// Ten years of answers, a level of ten a few times a day, with a child's mix of facts.
const std::vector<PracticeAnswer>& fullHistory() {
    static const std::vector<PracticeAnswer> answers = [] {
        std::vector<PracticeAnswer> list;
        const auto count = static_cast<std::size_t>(SqliteHistory::KEEP_ANSWERS);
        list.reserve(count);
        std::mt19937 dice(7);
        const std::int64_t start = NOW - 3650 * DAY;
        for (std::size_t i = 0; i < count; ++i) {
            PracticeAnswer a;
            a.answeredAtMillis = start + static_cast<std::int64_t>(i) * (3650 * DAY) /
                                             static_cast<std::int64_t>(count);
            a.utcOffsetMinutes = 60;
            a.level = 1 + static_cast<int>(i / 10 % LevelCatalogue::LEVEL_COUNT);
            a.exercise = 1 + static_cast<int>(i % 10);
            a.operation = 1 + static_cast<int>(dice() % 4);
            a.first = 1 + static_cast<int>(dice() % 10);
            a.second = 1 + static_cast<int>(dice() % 10);
            a.correctResult = a.operation == LevelCatalogue::Multiplication ? a.first * a.second
                                                                            : a.first + a.second;
            a.right = dice() % 5 != 0;
            a.givenAnswer = a.right ? a.correctResult : a.correctResult + 1;
            a.seconds = 1.0 + static_cast<double>(dice() % 9000) / 1000.0;
            a.keypad = a.level % 2 == 0;
            list.push_back(a);
        }
        return list;
    }();
    return answers;
}

const std::map<std::string, int> PROGRESS = {{LevelCatalogue::starsKey(1), 3},
                                             {LevelCatalogue::highScoreKey(1), 290}};

void BM_ReferencePassOverAnswers(benchmark::State& state) {
    const auto& answers = fullHistory();
    for (auto _ : state) {
        double seconds = 0;
        int right = 0;
        for (const PracticeAnswer& a : answers) {
            seconds += a.seconds;
            right += a.right ? 1 : 0;
        }
        benchmark::DoNotOptimize(seconds);
        benchmark::DoNotOptimize(right);
    }
    state.counters["answers"] = static_cast<double>(answers.size());
}
BENCHMARK(BM_ReferencePassOverAnswers)->Unit(benchmark::kMillisecond);

void BM_ComputeReport(benchmark::State& state) {
    const auto& answers = fullHistory();
    for (auto _ : state) {
        PracticeReport report = PracticeReport::compute(answers, {}, PROGRESS, {NOW, 60});
        benchmark::DoNotOptimize(report.totalAnswers);
    }
    state.counters["answers"] = static_cast<double>(answers.size());
}
BENCHMARK(BM_ComputeReport)->Unit(benchmark::kMillisecond);

// What a practice start does before its first frame: the boxes of every fact and the round,
// with every level unlocked (the most facts to fill up from).
void BM_ChoosePracticeRound(benchmark::State& state) {
    const auto& answers = fullHistory();
    std::size_t facts = 0;
    for (auto _ : state) {
        const auto round =
            PracticeScheduler::chooseRound(answers, LevelCatalogue::LEVEL_COUNT, {NOW, 60});
        facts = round.size();
        benchmark::DoNotOptimize(round.data());
    }
    state.counters["answers"] = static_cast<double>(answers.size());
    state.counters["facts"] = static_cast<double>(facts);
}
BENCHMARK(BM_ChoosePracticeRound)->Unit(benchmark::kMillisecond);

// What --report does after reading: the report, the CSV and the page holding both.
void BM_ReportPageWithCsv(benchmark::State& state) {
    const auto& answers = fullHistory();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const PracticeReport report = PracticeReport::compute(answers, {}, PROGRESS, {NOW, 60});
        const std::string page = ReportPage::html(report, HistoryCsv::write(answers, {}));
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["page_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ReportPageWithCsv)->Unit(benchmark::kMillisecond);

// A database holding the full history, written in one transaction (the game writes one each).
std::string fullDatabase() {
    static const std::string folder = [] {
        std::string path =
            (std::filesystem::temp_directory_path() / "reken-history-bench").string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / "reken-history-bench", ignored);
        });
        SqliteHistory history;
        std::string error;
        if (!history.open(path, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        sqlite3* db = nullptr;
        sqlite3_open(SqliteHistory::pathIn(path).c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(
            db,
            "INSERT INTO answers (answered_at, utc_offset_minutes, level, exercise, "
            "operation, first_operand, second_operand, correct_result, "
            "given_answer, is_right, seconds, input) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
            -1, &insert, nullptr);
        for (const PracticeAnswer& a : fullHistory()) {
            sqlite3_bind_int64(insert, 1, a.answeredAtMillis);
            sqlite3_bind_int(insert, 2, a.utcOffsetMinutes);
            sqlite3_bind_int(insert, 3, a.level);
            sqlite3_bind_int(insert, 4, a.exercise);
            sqlite3_bind_text(insert, 5, LevelCatalogue::operationName(a.operation), -1,
                              SQLITE_STATIC);
            sqlite3_bind_int(insert, 6, a.first);
            sqlite3_bind_int(insert, 7, a.second);
            sqlite3_bind_int(insert, 8, a.correctResult);
            sqlite3_bind_int(insert, 9, a.givenAnswer);
            sqlite3_bind_int(insert, 10, a.right ? 1 : 0);
            sqlite3_bind_double(insert, 11, a.seconds);
            sqlite3_bind_text(insert, 12, a.keypad ? "keypad" : "buttons", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }();
    return folder;
}

void BM_ReadFullHistory(benchmark::State& state) {
    const std::string folder = fullDatabase();
    for (auto _ : state) {
        SqliteHistory history;
        std::string error;
        history.openForReading(folder, error);
        const auto answers = history.answers();
        benchmark::DoNotOptimize(answers.data());
        state.counters["answers"] = static_cast<double>(answers.size());
    }
}
BENCHMARK(BM_ReadFullHistory)->Unit(benchmark::kMillisecond);

// One answer as the game records it: a committed transaction with the trim of the oldest.
void BM_RecordOneAnswer(benchmark::State& state) {
    const std::string folder = fullDatabase();
    SqliteHistory history;
    std::string error;
    history.open(folder, error);
    PracticeAnswer a = fullHistory().back();
    for (auto _ : state) {
        a.answeredAtMillis += 1000;
        benchmark::DoNotOptimize(history.recordAnswer(a));
    }
}
BENCHMARK(BM_RecordOneAnswer)->Unit(benchmark::kMicrosecond);

// The history as the game's hosts open it: written by a thread of its own where this revision
// has one, else on the game thread.
template <typename History> std::unique_ptr<History> openAsTheGameDoes(const std::string& folder) {
    if constexpr (requires { History::openForGameAfterLaunch(folder); }) {
        auto history = History::openForGameAfterLaunch(folder);
        history->startCheck();
        return history;
    } else {
        return History::openForGame(folder);
    }
}

template <typename History> void endLevel(History& history) {
    if constexpr (requires { history.flush(false); }) {
        history.flush(false);
    }
}

// What recording an answer costs the game thread, the history on disk (the working folder,
// where /tmp may be memory), a level's end every ten answers.
void BM_RecordAnswerOnTheGameThread(benchmark::State& state) {
    const std::string folder = (std::filesystem::current_path() / "record-bench-data").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        auto history = openAsTheGameDoes<SqliteHistory>(folder);
        PracticeAnswer a = fullHistory().back();
        int given = 0;
        for (auto _ : state) {
            a.answeredAtMillis += 1000;
            benchmark::DoNotOptimize(history->recordAnswer(a));
            if (++given % 10 == 0) {
                state.PauseTiming();
                endLevel(*history);
                state.ResumeTiming();
            }
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecordAnswerOnTheGameThread)->Unit(benchmark::kMicrosecond);

} // namespace
