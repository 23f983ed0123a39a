/*
 * Puts the progress file's writer and the practice history of one turn into the start-up
 * configuration, which ends up owning both; at the picker the configuration is left untouched.
 */
#include "host/TurnStores.h"

#include <memory>
#include <vector>

#include "engine/services/FileSettingsBackend.h"
#include "host/BackgroundSettingsBackend.h"
#include "host/SaveWatch.h"
#include "host/SqliteHistory.h"

SqliteHistory* TurnStores::open(const FamilyPlay::Turn& turn, bool practice,
                                StartupConfig& config) {
    if (turn.picker) {
        return nullptr;
    }
    // The progress is written beside the game, every save in its order; the watch sees each
    // outcome where it happens.
    config.settings = std::make_unique<BackgroundSettingsBackend>(
        std::make_unique<SaveWatch>(std::make_unique<engine::FileSettingsBackend>(turn.place)),
        BackgroundSettingsBackend::Waiting::EveryInOrder);
    std::unique_ptr<SqliteHistory> history =
        practice ? SqliteHistory::openForGame(turn.place)
                 : SqliteHistory::openForGameAfterLaunch(turn.place);
    // Read here, before the history moves into the configuration; one that could not be opened
    // gives an empty list.
    if (practice) {
        config.practiceFrom =
            history != nullptr ? history->answers() : std::vector<PracticeAnswer>{};
    }
    // Taken before the move empties the unique_ptr. The caller only borrows it: config.history
    // owns the object.
    SqliteHistory* opened = history.get();
    config.history = std::move(history);
    return opened;
}
