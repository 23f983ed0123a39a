#pragma once

#include "host/FamilyPlay.h"
#include "host/GameStartup.h"

class SqliteHistory;

// What a child's turn plays with on a host that keeps files: the progress file (watched for
// failed saves) and the practice history. A practice round reads the whole history at once;
// otherwise the history is checked after the first frame. At the picker nobody's progress is
// open: the game keeps its values in memory.
class TurnStores {
public:
    // Adds them to the start-up; returns the history whose check the host starts after the
    // first frame (nullptr at the picker, or when it could not be opened).
    static SqliteHistory* open(const FamilyPlay::Turn& turn, bool practice, StartupConfig& config);
};
