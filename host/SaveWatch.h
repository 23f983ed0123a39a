#pragma once

#include <memory>
#include <string>

#include "engine/services/SettingsStore.h"

// Stands between the settings store and a host's real backend to notice saves that fail: the
// first failure is a warning (the person running the host hears of it at once), and the host
// asks at the end whether every save reached storage.
class SaveWatch : public engine::SettingsBackend {
public:
    explicit SaveWatch(std::unique_ptr<engine::SettingsBackend> inner);

    std::map<std::string, int> load() override;
    bool save(const std::map<std::string, int>& values) override;

    // Failed saves since the start of the process, over every watch.
    static int failedSaves();
    static void resetCount();

private:
    std::unique_ptr<engine::SettingsBackend> backend;
};
