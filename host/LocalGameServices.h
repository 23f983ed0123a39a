#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/FileSettingsBackend.h"
#include "game/GameServices.h"

// The game services off Android, kept on the device in the child's folder: the achievements
// unlocked (with the day each was first unlocked) and the best score of each leaderboard (with
// the day it was reached), in a file of their own written as safely as the progress
// ("game-services.txt", the progress file's format). Sign-in and the two panels are hooks the
// host connects to its screens; until then they do nothing.
class LocalGameServices : public GameServices {
public:
    static constexpr const char* FILE_NAME = "game-services.txt";

    // Days are written as the number YYYYMMDD of the device's local date; 0 is never.
    struct Achievement {
        std::string id;
        int unlockedDay = 0;
    };
    struct Best {
        int value = 0;
        int day = 0;
    };
    struct BoardEntry {
        std::string child; // empty for the one child of a data folder whose child has no name
        Best level, total;
    };
    using Hook = std::function<void()>;

    explicit LocalGameServices(const std::string& childFolder);
    // The same kept in another store (the browser's storage).
    explicit LocalGameServices(std::unique_ptr<engine::SettingsBackend> store);

    void signIn() override;
    // The start button's sign-in changes nothing here: it only leads on to the levels.
    void signInFromStart() override {}
    void unlockAchievement(const char* id) override;
    void submitScore(const char* leaderboardId, long score) override;
    void showAchievements() override;
    void showLeaderboards() override;
    void flush() override;

    void setSignInHook(Hook hook) { onSignIn = std::move(hook); }
    void setShowAchievementsHook(Hook hook) { onShowAchievements = std::move(hook); }
    void setShowLeaderboardsHook(Hook hook) { onShowLeaderboards = std::move(hook); }

    // The game's seven achievements in the order they can be reached, then any other id kept.
    std::vector<Achievement> achievements() const;
    Best best(const std::string& leaderboardId) const;
    // Every child of the data folder by highest unlocked level, then total score.
    static std::vector<BoardEntry> familyBoard(const std::string& dataDir);
    // A child's entry from its store's values, and entries in the board's order.
    static BoardEntry entryOf(const std::string& child, const std::map<std::string, int>& stored);
    static void rank(std::vector<BoardEntry>& board);

private:
    void save();

    std::unique_ptr<engine::SettingsBackend> store;
    std::map<std::string, int> values;
    Hook onSignIn, onShowAchievements, onShowLeaderboards;
};
