#pragma once

#include "engine/base/Ref.h"

namespace engine {
class Array;
}

// The player's persistent progress: the highest unlocked level, the best score and the stars of
// each level of the LevelCatalogue, and how often the game was started. The per-level values live
// in two lists in memory and are mirrored into the settings store by doSave; progress is also
// reported to the online game service. Level n is kept at list index and key suffix n - 1.
class Status : public engine::Ref {
public:
    // The most the game ever stores for a level: three stars, and ten exercises of 30 points.
    static constexpr int kMaxStars = 3;
    static constexpr int kMaxHighScore = 300;

    static Status* create();
    // Counts the launch: "status.aantalkeergestart" goes up by one and is flushed at once (a
    // negative count reads as 0, and the count stops at the largest int).
    bool init();
    ~Status() override;

    // The level chosen to play; 0 until one is chosen, never persisted.
    virtual int getStartLevel() const;
    virtual void setStartLevel(int level);

    // Builds both per-level lists from the settings store. A stored value the game cannot have
    // written is read as the nearest one it can (stars 0..3, high scores 0..300).
    void doLoad();
    // Writes both lists to the settings store, submits the total score and flushes.
    void doSave();

    // The stored unlock level, clamped to 1..LevelCatalogue::LEVEL_COUNT.
    int getUnlockLevel();
    // Accepts current unlock level..the last level: stores and submits it, unlocks the level
    // achievements and saves everything. Returns whether the level was stored.
    bool setUnlockLevel(int level);

    // Stars of a level, 0 for a level outside the list.
    int getAantalStarsLevel(int level);
    // Raises the stars of a level, in memory only (the next doSave persists them).
    void setAantalStarsLevel(int level, int stars);
    // Best score of a level, 0 for a level outside the list.
    int getHighScoreLevel(int level);
    // Raises the best score of a level, then saves everything.
    void setHighScoreLevel(int level, int score);

    // Sums over all levels, held to the int range; 0 while the lists are not loaded.
    int getTotalPoints();
    int getTotalStars();

private:
    static int countOf(const engine::Array* list);
    static int sumOf(const engine::Array* list);
    static int entryOf(const engine::Array* list, int index);
    static void replaceEntry(engine::Array* list, int index, int value);
    static bool holdsLevel(const engine::Array* list, int level);

    int startLevel = 0;
    engine::Array* _highscores = nullptr;
    engine::Array* _starsperlevel = nullptr;
};
