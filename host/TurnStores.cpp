#include "host/TurnStores.h"

#include <memory>
#include <vector>

#include "engine/services/FileSettingsBackend.h"
#include "host/SaveWatch.h"
#include "host/SqliteHistory.h"

SqliteHistory* TurnStores::open(const FamilyPlay::Turn& turn, bool practice,
                                StartupConfig& config) {
    if (turn.picker) {
        return nullptr;
    }
    config.settings =
        std::make_unique<SaveWatch>(std::make_unique<engine::FileSettingsBackend>(turn.place));
    std::unique_ptr<SqliteHistory> history =
        practice ? SqliteHistory::openForGame(turn.place)
                 : SqliteHistory::openForGameAfterLaunch(turn.place);
    if (practice) {
        config.practiceFrom =
            history != nullptr ? history->answers() : std::vector<PracticeAnswer>{};
    }
    SqliteHistory* opened = history.get();
    config.history = std::move(history);
    return opened;
}
