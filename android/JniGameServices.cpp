/*
 * Passes each request straight on to the bridge, keeping no state and returning nothing, so the
 * game cannot tell from here whether a call had any effect.
 */
#include "android/JniGameServices.h"

#include "bridge/NativeUtils.h"

void JniGameServices::signIn() {
    NativeUtils::signIn();
}

void JniGameServices::unlockAchievement(const char* id) {
    NativeUtils::unlockAchievement(id);
}

void JniGameServices::submitScore(const char* leaderboardId, long score) {
    NativeUtils::submitScore(leaderboardId, score);
}

void JniGameServices::showAchievements() {
    NativeUtils::showAchievements();
}

void JniGameServices::showLeaderboards() {
    NativeUtils::showLeaderboards();
}

void JniGameServices::initAd() {
    NativeUtils::initAd();
}
