#pragma once

#include <map>
#include <memory>
#include <string>

namespace engine {

// Where the settings live between launches. load() fills the map (empty when nothing was
// stored yet); save() persists all pairs and reports whether they reached storage.
class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    virtual std::map<std::string, int> load() = 0;
    virtual bool save(const std::map<std::string, int>& values) = 0;
    // True when load() found stored settings it could not read: they are kept as they are and
    // every save is refused, so the run must not be mistaken for one that kept its progress.
    virtual bool isSavingDisabled() const { return false; }
    // A backend that writes beside the game returns once every save handed to it is written.
    virtual void waitForSaves() {}
};

// Key-value store of 32-bit integers; a missing key reads 0. Values are kept in memory and
// reach the backend on flush().
class SettingsStore {
public:
    static SettingsStore& getInstance();

    // Replaces the backend and loads its values in place of those in memory; null means memory
    // only from now on (the values in memory stay).
    void setBackend(std::unique_ptr<SettingsBackend> backend);

    int getIntegerForKey(const std::string& key) const;
    // An empty key, or one holding '=' or a line break, is refused with a log line.
    void setIntegerForKey(const std::string& key, int value);
    bool hasKey(const std::string& key) const;
    // Hands all values to the backend; true when they reached storage (always without one).
    bool flush();
    // Returns once every flush has reached storage, for a backend that writes beside the game.
    void waitForSaves();
    // The backend refuses to save because the stored settings could not be read.
    bool isSavingDisabled() const { return store && store->isSavingDisabled(); }
    // Drops all values and the backend (tests).
    void reset();
    const std::map<std::string, int>& values() const { return entries; }

private:
    std::map<std::string, int> entries;
    std::unique_ptr<SettingsBackend> store;
};

} // namespace engine
