#pragma once

#include "game/PracticeHistoryBackend.h"

// The practice history in the browser's IndexedDB (web/history-store.js). A record is handed
// to the browser at once and committed in a transaction of its own shortly after; a failure
// there is reported in the console.
class IndexedDbHistoryBackend : public PracticeHistoryBackend {
public:
    bool recordAnswer(const PracticeAnswer& answer) override;
    bool recordExit(const LevelExit& exit) override;

private:
    // Said once: a browser without IndexedDB keeps no history at all.
    bool handedOver(bool taken);
    bool warned = false;
};
