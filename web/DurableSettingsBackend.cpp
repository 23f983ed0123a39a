#include "web/DurableSettingsBackend.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "web/LocalStorageSettingsBackend.h"

extern "C" {
char* rekenDurableLoad(const char* prefix);
int rekenDurableSave(const char* prefix, const char* lines);
}

DurableSettingsBackend::DurableSettingsBackend(std::string keyPrefix,
                                               std::unique_ptr<engine::SettingsBackend> fallback)
    : prefix(std::move(keyPrefix)), fallback(std::move(fallback)) {}

std::map<std::string, int> DurableSettingsBackend::load() {
    // The page read IndexedDB before the game started, so this needs no waiting.
    char* lines = rekenDurableLoad(prefix.c_str());
    if (lines == nullptr) {
        return fallback ? fallback->load() : std::map<std::string, int>{};
    }
    std::map<std::string, int> values = LocalStorageSettingsBackend::parse(lines);
    std::free(lines);
    return values;
}

bool DurableSettingsBackend::save(const std::map<std::string, int>& values) {
    const bool kept = fallback && fallback->save(values);
    const bool durable =
        rekenDurableSave(prefix.c_str(), LocalStorageSettingsBackend::serialize(values).c_str()) !=
        0;
    static bool warned = false;
    if (!durable && !warned) {
        warned = true;
        engine::logWarning(
            "Settings: IndexedDB refused the save; the progress may not survive a crash");
    }
    return kept || durable;
}
