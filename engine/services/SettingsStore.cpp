#include "engine/services/SettingsStore.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
// Keys are stored as "key=value" lines, so a key may not hold the separator or a line break,
// and an empty key would make a line that no loader accepts.
bool isStorableKey(const std::string& key) {
    return !key.empty() && key.find_first_of("=\n") == std::string::npos;
}
} // namespace

SettingsStore& SettingsStore::getInstance() {
    static SettingsStore instance;
    return instance;
}

void SettingsStore::setBackend(std::unique_ptr<SettingsBackend> backend) {
    store = std::move(backend);
    if (store) {
        entries = store->load();
    }
}

int SettingsStore::getIntegerForKey(const std::string& key) const {
    auto found = entries.find(key);
    return found == entries.end() ? 0 : found->second;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    if (!isStorableKey(key)) {
        logError("Settings: refused key \"%s\" (empty, or holds '=' or a line break)", key.c_str());
        return;
    }
    entries[key] = value;
}

bool SettingsStore::hasKey(const std::string& key) const {
    return entries.count(key) != 0;
}

bool SettingsStore::flush() {
    return store ? store->save(entries) : true;
}

void SettingsStore::waitForSaves() {
    if (store) {
        store->waitForSaves();
    }
}

void SettingsStore::reset() {
    entries.clear();
    store.reset();
}

} // namespace engine
