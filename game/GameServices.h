#pragma once

#include <memory>

// Sign-in, achievements and scores: a backend the host chooses at start-up (the app's Java layer
// on Android, local panels elsewhere, a recording one in tests). Until a host installs one, the
// game talks to a silent backend that does nothing.
class GameServices {
public:
    virtual ~GameServices() = default;

    virtual void signIn() = 0;
    // The start button signs in too, on the way to the level selection; a backend whose
    // sign-in button changes the screen tells the two apart here.
    virtual void signInFromStart() { signIn(); }
    virtual void unlockAchievement(const char* id) = 0;
    virtual void submitScore(const char* leaderboardId, long score) = 0;
    virtual void showAchievements() = 0;
    virtual void showLeaderboards() = 0;
    // Advertisements hook, called once the first screen runs; no backend shows any.
    virtual void initAd() {}
    // Returns once what was submitted is kept, as the app goes to the background.
    virtual void flush() {}

    // The backend the game calls now.
    static GameServices& current();
    // Takes over a backend; nullptr goes back to the silent one.
    static void install(std::unique_ptr<GameServices> services);
};
