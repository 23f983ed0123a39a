#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/services/SettingsStore.h"

// Keeps the settings where the browser promises to keep them across a crash as well: IndexedDB,
// the same text under the same key as local storage's item ("rekeneiland.settings": key=value
// lines and a checksum), written in a transaction that is on disk once it completes. A browser
// killed within seconds of a save can lose it from local storage, which it may still hold only
// in memory; IndexedDB then has it.
//
// Local storage (`fallback`) is written on every save as well and stays in charge of what it
// holds: IndexedDB's copy is loaded only while local storage holds the same text or one of the
// generations saved just before it. Anything else there (an earlier version's items, a damaged
// item, or nothing since IndexedDB refused) is the fallback's to load.
class DurableSettingsBackend : public engine::SettingsBackend {
public:
    DurableSettingsBackend(std::string keyPrefix,
                           std::unique_ptr<engine::SettingsBackend> fallback);

    std::map<std::string, int> load() override;
    // True when either store took the values.
    bool save(const std::map<std::string, int>& values) override;
    bool isSavingDisabled() const override;

private:
    std::string itemKey;
    std::unique_ptr<engine::SettingsBackend> fallback;
};
