#pragma once

// The game's calls into the app's Java layer: sign-in, leaderboards and achievements. Every call
// is synchronous and silently skipped when the Java side cannot be reached.
class NativeUtils {
public:
    static void signIn();
    static void unlockAchievement(const char* id);
    static void submitScore(const char* id, long score);
    static void showAchievements();
    static void showLeaderboards();
    // Advertisements hook: intentionally empty.
    static void initAd();
};
