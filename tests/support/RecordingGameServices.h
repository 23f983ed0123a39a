#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "game/GameServices.h"

// Game services that keep every call, in order, as "method(arguments)" in a list the test holds,
// and also log it as "Game services: method(arguments)", so that its place among the game's own
// log lines shows.
class RecordingGameServices : public GameServices {
public:
    using Calls = std::vector<std::string>;
    static constexpr const char* LOG_PREFIX = "Game services: ";

    explicit RecordingGameServices(std::shared_ptr<Calls> calls) : calls(std::move(calls)) {}

    void signIn() override { record("signIn()"); }
    void unlockAchievement(const char* id) override {
        record("unlockAchievement(" + text(id) + ")");
    }
    void submitScore(const char* leaderboardId, long score) override {
        record("submitScore(" + text(leaderboardId) + "," + std::to_string(score) + ")");
    }
    void showAchievements() override { record("showAchievements()"); }
    void showLeaderboards() override { record("showLeaderboards()"); }

private:
    static std::string text(const char* value) { return value != nullptr ? value : "(null)"; }
    void record(const std::string& call) {
        calls->push_back(call);
        engine::log("%s%s", LOG_PREFIX, call.c_str());
    }

    std::shared_ptr<Calls> calls;
};
