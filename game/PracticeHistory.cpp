/*
 * Stamps each answer or level exit with the wall clock and passes it to the backend the host has
 * set. Without a backend, records and flushes are dropped silently; when a backend refuses a
 * record, the loss is logged and the game carries on.
 */
#include "game/PracticeHistory.h"

#include "engine/base/Log.h"
#include "engine/services/WallClock.h"

PracticeHistory& PracticeHistory::getInstance() {
    static PracticeHistory history;
    return history;
}

void PracticeHistory::setBackend(std::unique_ptr<PracticeHistoryBackend> newBackend) {
    backend = std::move(newBackend);
}

// The record is taken by value, so the stamp goes on this copy and replaces whatever time the
// caller filled in.
void PracticeHistory::recordAnswer(PracticeAnswer answer) {
    if (!backend) {
        return;
    }
    const engine::WallTime now = engine::WallClock::getInstance().now();
    answer.answeredAtMillis = now.unixMillis;
    answer.utcOffsetMinutes = now.utcOffsetMinutes;
    if (!backend->recordAnswer(answer)) {
        engine::log("History: the answer to level %d is not recorded", answer.level);
    }
}

void PracticeHistory::recordExit(LevelExit exit) {
    if (!backend) {
        return;
    }
    const engine::WallTime now = engine::WallClock::getInstance().now();
    exit.leftAtMillis = now.unixMillis;
    exit.utcOffsetMinutes = now.utcOffsetMinutes;
    if (!backend->recordExit(exit)) {
        engine::log("History: leaving level %d is not recorded", exit.level);
    }
}

void PracticeHistory::flush(bool wait) {
    if (backend) {
        backend->flush(wait);
    }
}
