/*
 * Stores the settings as one checked text item in the browser's local storage, and still reads the
 * older form with one item per setting. load tries the single item first, then the older items,
 * and sets a damaged item aside. save writes the single item and then clears the older ones. Once
 * load finds storage unusable, or cannot set damaged text aside, savingDisabled makes every later
 * save return false.
 */
#include "web/LocalStorageSettingsBackend.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <emscripten.h>
#include <optional>

#include "engine/base/Log.h"
#include "engine/services/FileSettingsBackend.h"

namespace {

// The numbers must match those returned by the JavaScript functions below, whose results are cast
// to or compared with these names.
enum StorageAnswer { Unavailable = -1, Missing = 0, Done = 1, Full = 2 };

// JavaScript, not C++: kept out of the formatter.
// clang-format off
// The item's text, malloc'd, in *text; Unavailable when local storage cannot be used at all
// (disabled by the browser or the user).
EM_JS(int, rekenItemRead, (const char* key, char** text), {
    try {
        var value = window.localStorage.getItem(UTF8ToString(key));
        if (value === null) {
            return 0;
        }
        // The size is counted in UTF-8 bytes, which can exceed the number of characters in the
        // JavaScript string, plus one for the closing zero.
        var size = lengthBytesUTF8(value) + 1;
        var buffer = _malloc(size);
        stringToUTF8(value, buffer, size);
        // HEAP32 is indexed in four-byte steps, so the byte address is divided by four.
        HEAP32[text >> 2] = buffer;
        return 1;
    } catch (e) {
        return -1;
    }
});

EM_JS(int, rekenItemWrite, (const char* key, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 1;
    } catch (e) {
        // Browsers report a full storage under different names, and 22 is the old numeric code for
        // the same error. Anything else counts as unavailable.
        var full = e && (e.name === "QuotaExceededError" ||
                         e.name === "NS_ERROR_DOM_QUOTA_REACHED" || e.code === 22);
        return full ? 2 : -1;
    }
});

EM_JS(int, rekenItemRemove, (const char* key), {
    try {
        // Removing a key that does not exist raises no error, so that counts as done too.
        window.localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        return -1;
    }
});

// The items under the prefix, except those under `skip`, as "key=value" lines (malloc"d), or
// 0 when local storage cannot be read. With `remove` set they are removed instead.
EM_JS(char*, rekenItemsPerKey, (const char* prefixText, const char* skipText, int remove), {
    var prefix = UTF8ToString(prefixText);
    var skip = UTF8ToString(skipText);
    var lines = "";
    try {
        var storage = window.localStorage;
        // The keys are collected before anything is removed, because a removal shifts the
        // positions that storage.key(i) goes by and the loop would miss items.
        var keys = [];
        for (var i = 0; i < storage.length; ++i) {
            var key = storage.key(i);
            // skip is matched as a prefix as well: with "rekeneiland.settings" it also spares
            // "rekeneiland.settings.damaged-1", so the copies set aside survive the clearing.
            if (key !== null && key.indexOf(prefix) === 0 && key.indexOf(skip) !== 0) {
                keys.push(key);
            }
        }
        keys.forEach(function(key) {
            if (remove) {
                storage.removeItem(key);
            } else {
                // The prefix is cut off: under "rekeneiland." the item "rekeneiland.stars" holding
                // 3 becomes the line "stars=3".
                lines += key.substring(prefix.length) + "=" + storage.getItem(key) + "\n";
            }
        });
    } catch (e) {
        return 0;
    }
    var size = lengthBytesUTF8(lines) + 1;
    var buffer = _malloc(size);
    stringToUTF8(lines, buffer, size);
    return buffer;
});
// clang-format on

// The maximum number of damaged items kept; the bound only keeps a broken storage from looping.
const int kMaxDamagedCopies = 100;

// Accepts only text that is a whole number to its end and fits an int: "12" passes, "12x" and an
// empty text do not. value is set only on success.
bool parseInt(const std::string& text, int& value) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // strtol reports a number too large for long through errno, which is why errno is cleared
    // first; the INT_MIN and INT_MAX checks matter where long is wider than int.
    if (errno != 0 || end == nullptr || *end != '\0' || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// Returns nothing both for a missing item and for unusable storage; answer tells the two apart.
// The text is copied into a string, so the block can be freed here.
std::optional<std::string> readItem(const std::string& key, StorageAnswer& answer) {
    char* text = nullptr;
    answer = static_cast<StorageAnswer>(rekenItemRead(key.c_str(), &text));
    if (answer != Done) {
        return std::nullopt;
    }
    std::string value(text);
    std::free(text);
    return value;
}

} // namespace

// itemKey is built from prefix and not from the moved-from keyPrefix, so prefix must be declared
// before itemKey in the class.
LocalStorageSettingsBackend::LocalStorageSettingsBackend(std::string keyPrefix)
    : prefix(std::move(keyPrefix)), itemKey(prefix + "settings") {}

// Splits each line at its first "=". A line without one, with an empty name or without a whole
// number after it is logged and skipped, and the rest still load. When a name comes twice, the
// later value wins.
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
            engine::logWarning("Settings: skipped the stored item \"%s\"", line.c_str());
            continue;
        }
        values[line.substr(0, split)] = value;
    }
    return values;
}

// Only reads: the older items stay until a save has put their values in the single item.
// Unreadable storage gives an empty map.
std::map<std::string, int> LocalStorageSettingsBackend::loadItemsPerKey() {
    char* lines = rekenItemsPerKey(prefix.c_str(), itemKey.c_str(), 0);
    if (lines == nullptr) {
        return {};
    }
    std::map<std::string, int> values = parse(lines);
    std::free(lines);
    return values;
}

// The damaged text moves to the first free "<item>.damaged-N"; when it cannot, nothing may be
// saved over it.
void LocalStorageSettingsBackend::keepDamagedAside(const std::string& value) {
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        std::string aside = itemKey + ".damaged-" + std::to_string(n);
        StorageAnswer answer = Missing;
        // Only the answer matters here. A taken number moves on to the next, so with damaged-1 and
        // damaged-2 present the text goes to damaged-3.
        readItem(aside, answer);
        if (answer == Done) {
            continue;
        }
        // The copy is written before the original is removed, so a failure in between never loses
        // the text. Any failure leaves the loop and ends in disabled saving.
        if (answer == Missing && rekenItemWrite(aside.c_str(), value.c_str()) == Done &&
            rekenItemRemove(itemKey.c_str()) == Done) {
            engine::logWarning("Settings: local storage item %s is damaged, kept aside as %s",
                               itemKey.c_str(), aside.c_str());
            return;
        }
        break;
    }
    engine::logError("Settings: local storage item %s is damaged and could not be kept aside; "
                     "progress is not saved",
                     itemKey.c_str());
    savingDisabled = true;
}

// Three cases return different things: unusable storage gives nothing and disables saving, a
// missing item falls back to the older items, and a text that does not parse is set aside and
// gives nothing.
std::map<std::string, int> LocalStorageSettingsBackend::load() {
    StorageAnswer answer = Missing;
    std::optional<std::string> stored = readItem(itemKey, answer);
    if (answer == Unavailable) {
        engine::logError("Settings: local storage cannot be read; progress lives in memory only");
        savingDisabled = true;
        return {};
    }
    if (!stored) {
        return loadItemsPerKey();
    }
    if (auto values = engine::FileSettingsBackend::parse(*stored)) {
        return *values;
    }
    keepDamagedAside(*stored);
    return {};
}

// On every false return the older items are left as they were, since they are cleared only after a
// successful write.
bool LocalStorageSettingsBackend::save(const std::map<std::string, int>& values) {
    if (savingDisabled) {
        engine::logWarning(
            "Settings: local storage cannot be used; its copy of the progress is not updated");
        return false;
    }
    const std::string text = engine::FileSettingsBackend::serialize(values);
    switch (rekenItemWrite(itemKey.c_str(), text.c_str())) {
    case Done:
        break;
    case Full:
        engine::logWarning(
            "Settings: local storage is full; its copy of the progress is not updated");
        return false;
    default:
        engine::logWarning(
            "Settings: local storage refused the save; its copy of the progress is not updated");
        return false;
    }
    // Only now that every value is in the one item may the old items go.
    std::free(rekenItemsPerKey(prefix.c_str(), itemKey.c_str(), 1));
    return true;
}
