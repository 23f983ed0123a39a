/*
 * Keeps one settings item in two stores, IndexedDB through the page's functions and the fallback
 * backend. Saving writes to both, and loading prefers the IndexedDB copy when the page offers a
 * readable one.
 */
#include "web/DurableSettingsBackend.h"

#include <cstdlib>
#include <optional>

#include "engine/base/Log.h"
#include "engine/services/FileSettingsBackend.h"

extern "C" {
char* rekenDurableLoad(const char* key);
int rekenDurableSave(const char* key, const char* text);
int rekenDurableAvailable();
}

DurableSettingsBackend::DurableSettingsBackend(std::string keyPrefix,
                                               std::unique_ptr<engine::SettingsBackend> fallback)
    : itemKey(std::move(keyPrefix) + "settings"), fallback(std::move(fallback)) {}

std::map<std::string, int> DurableSettingsBackend::load() {
    // The page read IndexedDB before the game started, so this needs no waiting. It is asked
    // before local storage's own load, which may move a damaged item aside.
    std::optional<std::map<std::string, int>> durable;
    // The text is a block this method must free. Null and a damaged text both leave durable empty,
    // which selects the fallback's values.
    if (char* text = rekenDurableLoad(itemKey.c_str())) {
        durable = engine::FileSettingsBackend::parse(text);
        std::free(text);
        if (!durable) {
            engine::logWarning("Settings: the IndexedDB copy of %s is damaged; using local storage",
                               itemKey.c_str());
        }
    }
    // The fallback is loaded even when its values are not used, since its load also deals with its
    // own damaged item.
    std::map<std::string, int> kept = fallback ? fallback->load() : std::map<std::string, int>{};
    return durable ? *durable : kept;
}

// Both stores are always tried, the fallback first; a refusal by one does not stop the other.
bool DurableSettingsBackend::save(const std::map<std::string, int>& values) {
    const bool kept = fallback && fallback->save(values);
    const bool durable =
        rekenDurableSave(itemKey.c_str(), engine::FileSettingsBackend::serialize(values).c_str()) !=
        0;
    // Said once each: where the progress went when one of the two stores refused it.
    static bool warnedDurable = false;
    static bool warnedKept = false;
    if (!kept && !durable) {
        engine::logError("Settings: neither local storage nor IndexedDB took the progress; it is "
                         "not saved");
    } else if (!durable && !warnedDurable) {
        warnedDurable = true;
        engine::logWarning("Settings: IndexedDB refused the save; the progress is saved in local "
                           "storage only and may not survive a crash");
    } else if (!kept && !warnedKept) {
        warnedKept = true;
        engine::logWarning("Settings: the progress is saved in IndexedDB only");
    }
    return kept || durable;
}

// Saving counts as disabled only when neither store can take it.
bool DurableSettingsBackend::isSavingDisabled() const {
    return rekenDurableAvailable() == 0 && (!fallback || fallback->isSavingDisabled());
}
