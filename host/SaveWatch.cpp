#include "host/SaveWatch.h"

#include "engine/base/Log.h"

namespace {
int failures = 0;
} // namespace

SaveWatch::SaveWatch(std::unique_ptr<engine::SettingsBackend> inner) : backend(std::move(inner)) {}

std::map<std::string, int> SaveWatch::load() {
    return backend ? backend->load() : std::map<std::string, int>{};
}

bool SaveWatch::save(const std::map<std::string, int>& values) {
    if (backend && backend->save(values)) {
        return true;
    }
    if (failures++ == 0) {
        engine::logWarning("the progress could not be saved; it is kept in memory only");
    }
    return false;
}

int SaveWatch::failedSaves() {
    return failures;
}

void SaveWatch::resetCount() {
    failures = 0;
}
