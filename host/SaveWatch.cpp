/*
 * Passes loads and saves on to the wrapped backend and keeps one process-wide flag for whether the
 * latest save failed. Messages are logged only when that flag changes, so repeated failures give
 * one warning.
 */
#include "host/SaveWatch.h"

#include <atomic>

#include "engine/base/Log.h"

namespace {
// Written by the thread that saves, read by the host's.
std::atomic<bool> latestFailed = false;
} // namespace

SaveWatch::SaveWatch(std::unique_ptr<engine::SettingsBackend> inner) : backend(std::move(inner)) {}

std::map<std::string, int> SaveWatch::load() {
    return backend ? backend->load() : std::map<std::string, int>{};
}

// A missing backend counts as a failed save, while load() then returns an empty map.
bool SaveWatch::save(const std::map<std::string, int>& values) {
    if (backend && backend->save(values)) {
        if (latestFailed) {
            engine::logInfo("the progress is saved again");
        }
        latestFailed = false;
        return true;
    }
    if (!latestFailed) {
        engine::logWarning("the progress could not be saved; it is kept in memory only");
    }
    latestFailed = true;
    return false;
}

bool SaveWatch::progressKept() {
    return !latestFailed;
}

void SaveWatch::resetCount() {
    latestFailed = false;
}
