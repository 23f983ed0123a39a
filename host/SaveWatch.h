#pragma once

#include <memory>
#include <string>

#include "engine/services/SettingsStore.h"

// Stands between the settings store and a host's real backend to notice saves that fail: the
// first failure after a save that worked is a warning (the person running the host hears of it
// at once), and the host asks at the end whether the progress reached storage.
class SaveWatch : public engine::SettingsBackend {
public:
    explicit SaveWatch(std::unique_ptr<engine::SettingsBackend> inner);

    std::map<std::string, int> load() override;
    bool save(const std::map<std::string, int>& values) override;

    // Every save writes the whole progress, so it is kept when the latest save, over every
    // watch since the start of the process, worked (or there was none).
    static bool progressKept();
    static void resetCount();

private:
    std::unique_ptr<engine::SettingsBackend> backend;
};
