/*
 * Holds the one installed game service backend and hands out a silent one while there is none, so
 * callers need no null check.
 */
#include "game/GameServices.h"

namespace {

class SilentGameServices : public GameServices {
public:
    void signIn() override {}
    void unlockAchievement(const char*) override {}
    void submitScore(const char*, long) override {}
    void showAchievements() override {}
    void showLeaderboards() override {}
};

std::unique_ptr<GameServices>& installed() {
    static std::unique_ptr<GameServices> services;
    return services;
}

} // namespace

GameServices& GameServices::current() {
    static SilentGameServices silent;
    GameServices* services = installed().get();
    return services != nullptr ? *services : silent;
}

void GameServices::install(std::unique_ptr<GameServices> services) {
    // The assignment destroys the previous backend, so a reference kept from current() is no
    // longer valid.
    installed() = std::move(services);
}
