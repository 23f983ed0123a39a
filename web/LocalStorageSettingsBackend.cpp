#include "web/LocalStorageSettingsBackend.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/base/Log.h"

extern "C" {
char* rekenStorageLoad(const char* prefix);
int rekenStorageSave(const char* prefix, const char* lines);
}

namespace {

bool parseInt(const std::string& text, int& value) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

} // namespace

LocalStorageSettingsBackend::LocalStorageSettingsBackend(std::string keyPrefix)
    : prefix(std::move(keyPrefix)) {}

std::string LocalStorageSettingsBackend::serialize(const std::map<std::string, int>& values) {
    std::string lines;
    for (const auto& [key, value] : values) {
        lines += key + '=' + std::to_string(value) + '\n';
    }
    return lines;
}

std::map<std::string, int> LocalStorageSettingsBackend::parse(const std::string& lines) {
    std::map<std::string, int> values;
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) {
            end = lines.size();
        }
        const std::string line = lines.substr(start, end - start);
        start = end + 1;
        const std::size_t split = line.find('=');
        int value = 0;
        if (split == 0 || split == std::string::npos || !parseInt(line.substr(split + 1), value)) {
            engine::log("Settings: skipped the stored item \"%s\"", line.c_str());
            continue;
        }
        values[line.substr(0, split)] = value;
    }
    return values;
}

std::map<std::string, int> LocalStorageSettingsBackend::load() {
    char* lines = rekenStorageLoad(prefix.c_str());
    if (lines == nullptr) {
        engine::log("Settings: local storage cannot be read; progress lives in memory only");
        return {};
    }
    std::map<std::string, int> values = parse(lines);
    std::free(lines);
    return values;
}

bool LocalStorageSettingsBackend::save(const std::map<std::string, int>& values) {
    if (rekenStorageSave(prefix.c_str(), serialize(values).c_str()) == 0) {
        engine::log("Settings: local storage refused the save");
        return false;
    }
    return true;
}
