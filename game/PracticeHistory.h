#pragma once

#include <memory>

#include "game/PracticeHistoryBackend.h"

// The game's record of what was practised: every answer and every level left early, stamped
// with the host's wall clock and handed to the host's backend. Without a backend nothing is
// kept. Nothing here changes what the player sees.
class PracticeHistory {
public:
    static PracticeHistory& getInstance();

    void setBackend(std::unique_ptr<PracticeHistoryBackend> backend);
    PracticeHistoryBackend* getBackend() const { return backend.get(); }

    // Stamp the record with the current time and store it.
    void recordAnswer(PracticeAnswer answer);
    void recordExit(LevelExit exit);
    // Commits what was recorded (at a level's end; waiting for it when the app leaves the
    // screen).
    void flush(bool wait);

private:
    std::unique_ptr<PracticeHistoryBackend> backend;
};
