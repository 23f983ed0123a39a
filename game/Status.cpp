/*
 * Keeps the player's progress in two lists of boxed integers, filled by doLoad and written back by
 * doSave, which also submits the total score. Until doLoad has run both lists are null: the
 * per-level getters answer 0, the per-level setters change no value and doSave writes nothing. The
 * unlock level and the launch count bypass the lists and go straight to the settings store, so
 * they work without a load. Levels count from 1 and list indices from 0, so the public methods
 * check a level first and then pass level - 1 to the private helpers.
 */
#include "game/Status.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/base/Array.h"
#include "engine/base/Integer.h"
#include "engine/base/Log.h"
#include "engine/services/SettingsStore.h"
#include "game/GameServiceIds.h"
#include "game/GameServices.h"
#include "game/LevelCatalogue.h"

namespace {

const char* const kUnlockLevelKey = LevelCatalogue::UNLOCK_LEVEL_KEY;
const char* const kStartCountKey = LevelCatalogue::LAUNCH_COUNT_KEY;

// The keys of list index i, which holds level i + 1.
std::string highScoreKey(int index) {
    return LevelCatalogue::highScoreKey(index + 1);
}
std::string starsKey(int index) {
    return LevelCatalogue::starsKey(index + 1);
}

engine::SettingsStore& settings() {
    return engine::SettingsStore::getInstance();
}

// The achievement for reaching a level, or none.
const char* achievementForUnlockLevel(int level) {
    // Only the exact level is matched; the null for other levels tells setUnlockLevel to report no
    // achievement.
    switch (level) {
    case 3:
        return ACHIEVEMENT_LEVEL_3;
    case 5:
        return ACHIEVEMENT_LEVEL_5;
    case 7:
        return ACHIEVEMENT_LEVEL_7;
    case 12:
        return ACHIEVEMENT_LEVEL_12;
    case 13:
        return ACHIEVEMENT_LEVEL_13;
    default:
        return nullptr;
    }
}

// Adds without wrapping: a total past the int range stays at its end.
int saturatedAdd(int total, int value) {
    // The sum is made in long long because overflowing an int is undefined. INT_MAX + 1 fits there
    // as 2147483648, and the clamp brings it back to 2147483647.
    long long sum = static_cast<long long>(total) + value;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// A new list of the stored values of `key(i)` for every level, each held to 0..highest.
engine::Array* loadList(std::string (*key)(int), int highest) {
    engine::Array* list = engine::Array::create(LevelCatalogue::LEVEL_COUNT);
    if (list == nullptr) {
        engine::log("Status: geen lijst voor de levels");
        return nullptr;
    }
    // The caller owns this reference: doLoad keeps the list in a member, and a later doLoad or the
    // destructor releases it.
    list->retain();
    for (int i = 0; i < LevelCatalogue::LEVEL_COUNT; ++i) {
        // With a highest of 300, a stored 450 is read as 300 and a stored -5 as 0. The store
        // itself keeps the odd value until the next doSave.
        int stored = settings().getIntegerForKey(key(i));
        list->addObject(engine::Integer::create(std::clamp(stored, 0, highest)));
    }
    return list;
}

} // namespace

Status* Status::create() {
    return engine::createAutoreleased<Status>();
}

// Leaves the lists unloaded; doLoad has to be called separately before progress can be read or
// saved.
bool Status::init() {
    int launches = saturatedAdd(std::max(settings().getIntegerForKey(kStartCountKey), 0), 1);
    settings().setIntegerForKey(kStartCountKey, launches);
    settings().flush();
    engine::log("Status Init");
    return true;
}

// Gives back the lists without saving: stars raised since the last doSave are lost with them.
Status::~Status() {
    engine::log("Status dealloc (na doStop");
    engine::safeRelease(_highscores);
    engine::safeRelease(_starsperlevel);
}

int Status::getStartLevel() const {
    return startLevel;
}

void Status::setStartLevel(int level) {
    startLevel = level;
}

void Status::doLoad() {
    engine::log("Ophalen high scores");
    // A second load replaces the lists instead of leaking them.
    engine::safeRelease(_highscores);
    engine::safeRelease(_starsperlevel);
    // A list that could not be made leaves its member null, which countOf reports as 0, so doSave
    // then refuses to write.
    _highscores = loadList(highScoreKey, kMaxHighScore);
    _starsperlevel = loadList(starsKey, kMaxStars);
    engine::log("Einde Load status");
    engine::log("_starsperlevel->count() = %d", countOf(_starsperlevel));
    engine::log("_highscores->count() = %d", countOf(_highscores));
}

void Status::doSave() {
    // Without both full lists there is nothing trustworthy to write: writing would overwrite the
    // stored progress with zeros.
    if (countOf(_highscores) != LevelCatalogue::LEVEL_COUNT ||
        countOf(_starsperlevel) != LevelCatalogue::LEVEL_COUNT) {
        engine::log("doSave overgeslagen: status niet geladen");
        return;
    }
    int total = 0;
    for (int i = 0; i < LevelCatalogue::LEVEL_COUNT; ++i) {
        int highScore = entryOf(_highscores, i);
        settings().setIntegerForKey(highScoreKey(i), highScore);
        settings().setIntegerForKey(starsKey(i), entryOf(_starsperlevel, i));
        total = saturatedAdd(total, highScore);
        engine::log("doSave New totaalscore %d", total);
    }
    engine::log("Submit Totaalscore");
    GameServices::current().submitScore(LEADERBOARD_TOTAL_SCORE, total);
    // One flush after the loop covers the two values written for each level.
    settings().flush();
}

int Status::getUnlockLevel() {
    int level = settings().getIntegerForKey(kUnlockLevelKey);
    // Zero or less becomes 1, so the first level is open to a new player. Only the returned number
    // is corrected; the store is not rewritten here.
    if (level <= 0) {
        level = 1;
    } else if (level > LevelCatalogue::LEVEL_COUNT) {
        level = LevelCatalogue::LEVEL_COUNT;
    }
    engine::log("unlocklevel na ophalen %d", level);
    return level;
}

bool Status::setUnlockLevel(int level) {
    // Progress cannot go back: at unlock level 5, a 4 is refused while 5 and 6 are accepted.
    // Setting the current level again stores and submits it again. Since getUnlockLevel returns at
    // least 1, zero and negative levels are refused too.
    if (level < getUnlockLevel() || level > LevelCatalogue::LEVEL_COUNT) {
        return false;
    }
    settings().setIntegerForKey(kUnlockLevelKey, level);
    settings().flush();
    engine::log("Flush unlocklevel %d", level);
    GameServices::current().submitScore(LEADERBOARD_LEVEL, level);
    if (const char* achievement = achievementForUnlockLevel(level)) {
        GameServices::current().unlockAchievement(achievement);
    }
    // The unlock level is already flushed at this point, so the method returns true even when
    // doSave skips its work for want of loaded lists.
    doSave();
    return true;
}

int Status::getAantalStarsLevel(int level) {
    int count = countOf(_starsperlevel);
    engine::log("getaantalstarslevel Starsarray count %d", count);
    if (level < 1 || level > count) {
        engine::log("getaantalstarslevel parlevel %d onjuist", level);
        return 0;
    }
    return entryOf(_starsperlevel, level - 1);
}

void Status::setAantalStarsLevel(int level, int stars) {
    engine::log("_ay count %d", countOf(_starsperlevel));
    if (!holdsLevel(_starsperlevel, level)) {
        engine::log("setaantalstarslevel parlevel %d onjuist", level);
        return;
    }
    // A replay with fewer stars leaves the better result in place.
    if (entryOf(_starsperlevel, level - 1) < stars) {
        replaceEntry(_starsperlevel, level - 1, stars);
    }
}

int Status::getHighScoreLevel(int level) {
    engine::log("getHigh Score count %d (%d)", countOf(_highscores), level);
    if (!holdsLevel(_highscores, level)) {
        engine::log("getHigh Score parlevel %d onjuist", level);
        return 0;
    }
    return entryOf(_highscores, level - 1);
}

void Status::setHighScoreLevel(int level, int score) {
    engine::log("setHigh Score count %d", countOf(_highscores));
    if (!holdsLevel(_highscores, level)) {
        engine::log("setHigh Score parlevel %d onjuist", level);
        return;
    }
    if (entryOf(_highscores, level - 1) <= score) {
        replaceEntry(_highscores, level - 1, score);
    }
    // Saves even when the score was not raised, so stars set just before through
    // setAantalStarsLevel are persisted by this call as well.
    doSave();
}

int Status::getTotalPoints() {
    if (countOf(_highscores) != LevelCatalogue::LEVEL_COUNT) {
        engine::log("Kanniet Status getTotalpoints %ld", static_cast<long>(countOf(_highscores)));
        return 0;
    }
    return sumOf(_highscores);
}

int Status::getTotalStars() {
    if (countOf(_starsperlevel) != LevelCatalogue::LEVEL_COUNT) {
        engine::log("Kanniet Status getTotalStars %d", countOf(_starsperlevel));
        return 0;
    }
    return sumOf(_starsperlevel);
}

int Status::countOf(const engine::Array* list) {
    return list != nullptr ? static_cast<int>(list->count()) : 0;
}

// Walks LEVEL_COUNT entries without checking the length, so callers first make sure that the list
// is full.
int Status::sumOf(const engine::Array* list) {
    int total = 0;
    for (int i = 0; i < LevelCatalogue::LEVEL_COUNT; ++i) {
        total = saturatedAdd(total, entryOf(list, i));
    }
    return total;
}

// The list must not be null and the index must lie inside it; callers check that with holdsLevel
// or countOf. The cast relies on loadList and replaceEntry putting nothing but Integer objects in
// the lists. An empty entry counts as 0.
int Status::entryOf(const engine::Array* list, int index) {
    const auto* value =
        static_cast<const engine::Integer*>(list->objectAtIndex(static_cast<std::size_t>(index)));
    return value != nullptr ? value->getValue() : 0;
}

void Status::replaceEntry(engine::Array* list, int index, int value) {
    // The new box is made before the list is touched, so when that fails the old value stays.
    engine::Integer* box = engine::Integer::create(value);
    if (box == nullptr) {
        engine::log("Status: geen plaats voor waarde %d", value);
        return;
    }
    list->replaceObjectAtIndex(static_cast<std::size_t>(index), box);
}

// A null list has count 0 and therefore holds no level, which lets callers go on to entryOf
// without a null check of their own.
bool Status::holdsLevel(const engine::Array* list, int level) {
    return level >= 1 && level <= countOf(list);
}
