/*
 * Keeps achievements and best scores in one in-memory map of whole numbers, loaded from the store
 * at construction and handed back whole after each accepted change. The game's calls either change
 * that map or run a host hook, which may be empty; achievements() and best() only read it. The
 * family board leaves the map aside: it loads each child's own file, picks out two leaderboards
 * and ranks the entries. A save may still be under way when save() returns, so flush() waits for
 * the store.
 */
#include "host/LocalGameServices.h"

#include <algorithm>
#include <climits>

#include "engine/base/Log.h"
#include "game/GameServiceIds.h"
#include "host/Children.h"
#include "host/LocalDate.h"

namespace {

// These spell the stored keys: the achievement prefix with an id holds the day of unlocking, the
// score prefix with an id the best value, and that key with the suffix the day of that value.
// Other spellings would no longer find values already stored.
const std::string ACHIEVEMENT_PREFIX = "achievement.";
const std::string SCORE_PREFIX = "score.";
const std::string DAY_SUFFIX = ".day";

const char* const GAME_ACHIEVEMENTS[] = {
    ACHIEVEMENT_TITLE_SCREEN, ACHIEVEMENT_FIRST_START, ACHIEVEMENT_LEVEL_3, ACHIEVEMENT_LEVEL_5,
    ACHIEVEMENT_LEVEL_7,      ACHIEVEMENT_LEVEL_12,    ACHIEVEMENT_LEVEL_13};

// An id becomes part of a "key=value" line: it must not break the line.
bool usableId(const char* id) {
    if (id == nullptr || *id == '\0') {
        return false;
    }
    for (const char* c = id; *c != '\0'; ++c) {
        if (*c == '=' || *c == '\n' || *c == '\r' || (c == id && *c == '#')) {
            return false;
        }
    }
    return true;
}

// A missing key reads as 0, the same as a day that never came, so callers need no separate test
// for absence.
int valueOr(const std::map<std::string, int>& values, const std::string& key) {
    const auto found = values.find(key);
    return found != values.end() ? found->second : 0;
}

LocalGameServices::Best bestIn(const std::map<std::string, int>& values, const std::string& id) {
    return {valueOr(values, SCORE_PREFIX + id), valueOr(values, SCORE_PREFIX + id + DAY_SUFFIX)};
}

} // namespace

LocalGameServices::LocalGameServices(const std::string& childFolder)
    : LocalGameServices(std::make_unique<engine::FileSettingsBackend>(childFolder, FILE_NAME)) {}

// The values are loaded through the member store, since the parameter has already been moved from;
// this relies on store being declared before values. Without a store the map starts empty and
// still works in memory.
LocalGameServices::LocalGameServices(std::unique_ptr<engine::SettingsBackend> kept)
    : store(std::move(kept)),
      values(store != nullptr ? store->load() : std::map<std::string, int>{}) {}

void LocalGameServices::save() {
    if (store == nullptr || !store->save(values)) {
        engine::logWarning("the achievements and scores could not be saved");
    }
}

void LocalGameServices::flush() {
    if (store != nullptr) {
        store->waitForSaves();
    }
}

void LocalGameServices::signIn() {
    if (onSignIn) {
        onSignIn();
    }
}

void LocalGameServices::showAchievements() {
    if (onShowAchievements) {
        onShowAchievements();
    }
}

void LocalGameServices::showLeaderboards() {
    if (onShowLeaderboards) {
        onShowLeaderboards();
    }
}

void LocalGameServices::unlockAchievement(const char* id) {
    if (!usableId(id)) {
        engine::log("LocalGameServices: achievement id not kept");
        return;
    }
    const std::string key = ACHIEVEMENT_PREFIX + id;
    if (valueOr(values, key) != 0) {
        return; // the first day stays
    }
    values[key] = LocalDate::today();
    save();
}

void LocalGameServices::submitScore(const char* leaderboardId, long score) {
    if (!usableId(leaderboardId)) {
        engine::log("LocalGameServices: leaderboard id not kept");
        return;
    }
    // The clamp comes before the cast, so a long beyond int is held at INT_MAX and a negative
    // score counts as 0.
    const int value = static_cast<int>(std::clamp<long>(score, 0, INT_MAX));
    const std::string key = SCORE_PREFIX + leaderboardId;
    const auto known = values.find(key);
    // An equal score changes nothing, so the day stays the one on which the best was first
    // reached. A first score of 0 is still stored, because the key is not there yet.
    if (known != values.end() && known->second >= value) {
        return;
    }
    values[key] = value;
    values[key + DAY_SUFFIX] = LocalDate::today();
    save();
}

std::vector<LocalGameServices::Achievement> LocalGameServices::achievements() const {
    std::vector<Achievement> list;
    for (const char* id : GAME_ACHIEVEMENTS) {
        list.push_back({id, valueOr(values, ACHIEVEMENT_PREFIX + id)});
    }
    for (const auto& [key, day] : values) {
        if (key.rfind(ACHIEVEMENT_PREFIX, 0) != 0) {
            continue;
        }
        const std::string id = key.substr(ACHIEVEMENT_PREFIX.size());
        // The game's own ids are already listed, with day 0 while locked, so only ids outside that
        // list are added, in key order.
        if (std::none_of(list.begin(), list.end(),
                         [&](const Achievement& a) { return a.id == id; })) {
            list.push_back({id, day});
        }
    }
    return list;
}

LocalGameServices::Best LocalGameServices::best(const std::string& leaderboardId) const {
    return bestIn(values, leaderboardId);
}

std::vector<LocalGameServices::BoardEntry>
LocalGameServices::familyBoard(const std::string& dataDir) {
    Children children(dataDir);
    std::string error;
    std::vector<Children::Child> list;
    if (children.load(error)) {
        list = children.list();
    }
    // With no list of children, or one that fails to load, the data folder itself counts as one
    // unnamed child, so the board has at least one row.
    if (list.empty()) {
        list.push_back({"", Children::IN_DATA_FOLDER});
    }
    std::vector<BoardEntry> board;
    for (const Children::Child& child : list) {
        board.push_back(entryOf(
            child.name, engine::FileSettingsBackend(children.folderOf(child), FILE_NAME).load()));
    }
    rank(board);
    return board;
}

LocalGameServices::BoardEntry LocalGameServices::entryOf(const std::string& child,
                                                         const std::map<std::string, int>& stored) {
    return {child, bestIn(stored, LEADERBOARD_LEVEL), bestIn(stored, LEADERBOARD_TOTAL_SCORE)};
}

// The total score decides only between equal levels: level 5 with 100 points stands above level 4
// with 900. Full ties keep the order of the children.
void LocalGameServices::rank(std::vector<BoardEntry>& board) {
    std::stable_sort(board.begin(), board.end(), [](const BoardEntry& a, const BoardEntry& b) {
        return a.level.value != b.level.value ? a.level.value > b.level.value
                                              : a.total.value > b.total.value;
    });
}
