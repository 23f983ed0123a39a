#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/services/SettingsStore.h"

// Keeps the settings where the browser promises to keep them across a crash: IndexedDB, one
// record per key under the same prefix as local storage ("rekeneiland.unlocklevel" = "4"),
// written in one transaction that is durable once it completes. Local storage, which a browser
// may still hold only in memory when its process is killed, is written too (`fallback`) and
// read when IndexedDB holds nothing: the progress of earlier versions of the page, or a browser
// without IndexedDB.
class DurableSettingsBackend : public engine::SettingsBackend {
public:
    DurableSettingsBackend(std::string keyPrefix,
                           std::unique_ptr<engine::SettingsBackend> fallback);

    std::map<std::string, int> load() override;
    // True when either store took the values.
    bool save(const std::map<std::string, int>& values) override;

private:
    std::string prefix;
    std::unique_ptr<engine::SettingsBackend> fallback;
};
