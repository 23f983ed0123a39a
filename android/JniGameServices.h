#pragma once

#include "game/GameServices.h"

// The game services of the app's Java layer: every call goes through the bridge's static Java
// calls (NativeUtils), which are skipped silently when Java cannot be reached.
class JniGameServices : public GameServices {
public:
    void signIn() override;
    void unlockAchievement(const char* id) override;
    void submitScore(const char* leaderboardId, long score) override;
    void showAchievements() override;
    void showLeaderboards() override;
    void initAd() override;
};
