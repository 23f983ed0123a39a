#pragma once

#include <map>
#include <string>

#include "engine/services/SettingsStore.h"

// Keeps the settings in the browser's local storage as one item, "<prefix>settings", holding
// the same text as the settings file (key=value lines and a checksum line). Local storage
// replaces an item whole or not at all, so a save that fails (storage full or disabled) leaves
// the previous generation in place, and the checksum refuses a value damaged in any other way.
// Items of earlier versions, one per key under the prefix ("rekeneiland.unlocklevel" = "4"),
// are read when there is no such item yet, and removed by the first save.
class LocalStorageSettingsBackend : public engine::SettingsBackend {
public:
    explicit LocalStorageSettingsBackend(std::string keyPrefix);

    // A damaged item is kept aside as "<item>.damaged-N" and the store starts empty. When local
    // storage cannot be read the store starts empty and every save is refused.
    std::map<std::string, int> load() override;
    // False (with a log line) when local storage refused the item: full, or disabled.
    bool save(const std::map<std::string, int>& values) override;
    bool isSavingDisabled() const override { return savingDisabled; }

    // Items of earlier versions as "key=value" lines; the parser skips (and logs) lines that do
    // not hold an int.
    static std::map<std::string, int> parse(const std::string& lines);

private:
    std::map<std::string, int> loadItemsPerKey();
    void keepDamagedAside(const std::string& value);

    std::string prefix;
    std::string itemKey;
    bool savingDisabled = false;
};
