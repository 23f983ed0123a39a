#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/services/SettingsStore.h"

namespace engine {

// Keeps the settings in "settings.txt" in a data folder: one "key=value" line per key in key
// order, then a last line "#checksum=<16 hex digits>" holding the FNV-1a 64 hash of every byte
// before it. Every save replaces the file crash-safely and keeps the generation it replaces as
// "settings.txt.bak". A file that fails its checksum or does not parse is kept aside as
// "<its name>.damaged-N" and the other generation is used; with neither good the store is empty.
class FileSettingsBackend : public SettingsBackend {
public:
    explicit FileSettingsBackend(std::string dataFolder);

    std::map<std::string, int> load() override;
    // Creates the data folder when it is missing. A failure logs one line and returns false;
    // the previous generation is never lost.
    bool save(const std::map<std::string, int>& values) override;

    // Called once the new generation is written and synced to the temporary file, just before
    // it replaces the settings file. Returning false stops the save right there, as a crash
    // would: the temporary file stays behind and the save reports failure.
    using ReplaceHook = std::function<bool()>;
    void setBeforeReplaceHook(ReplaceHook hook) { beforeReplace = std::move(hook); }

    const std::string& settingsPath() const { return mainPath; }
    const std::string& backupPath() const { return backPath; }

    // The bytes of a settings file, and back; nothing when the bytes are damaged.
    static std::string serialize(const std::map<std::string, int>& values);
    static std::optional<std::map<std::string, int>> parse(const std::string& bytes);

private:
    std::optional<std::map<std::string, int>> loadGeneration(const std::string& path);
    bool backUpCurrentGeneration(std::string& failure);

    std::string folder;
    std::string mainPath;
    std::string backPath;
    std::string tempPath;
    std::string backTempPath;
    ReplaceHook beforeReplace;
};

} // namespace engine
