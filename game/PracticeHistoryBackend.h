#pragma once

#include "game/LevelExit.h"
#include "game/PracticeAnswer.h"

// Where the practice history is kept. Each call stores one record for good before it returns
// true; false means the record is lost (the game plays on either way). The backend says why
// once per cause, not once per record.
class PracticeHistoryBackend {
public:
    virtual ~PracticeHistoryBackend() = default;
    virtual bool recordAnswer(const PracticeAnswer& answer) = 0;
    virtual bool recordExit(const LevelExit& exit) = 0;
    // A backend that writes later commits what it was given now, and returns once it is
    // committed when asked to wait.
    virtual void flush(bool /*wait*/) {}
};
