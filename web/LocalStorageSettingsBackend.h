#pragma once

#include <map>
#include <string>

#include "engine/services/SettingsStore.h"

// Keeps the settings in the browser's local storage, one item per key under a prefix
// ("rekeneiland.unlocklevel" = "4"), written on every save.
class LocalStorageSettingsBackend : public engine::SettingsBackend {
public:
    explicit LocalStorageSettingsBackend(std::string keyPrefix);

    // An item whose value is not a whole number in the int range is logged and skipped.
    std::map<std::string, int> load() override;
    // False (with a log line) when local storage refused the items.
    bool save(const std::map<std::string, int>& values) override;

    // "key=value" lines, and back; the parser skips (and logs) lines that do not hold an int.
    static std::string serialize(const std::map<std::string, int>& values);
    static std::map<std::string, int> parse(const std::string& lines);

private:
    std::string prefix;
};
