#include "host/FamilyPlay.h"

#include <filesystem>
#include <memory>

#include "engine/base/Log.h"
#include "game/GameServiceIds.h"
#include "game/GameServicePanels.h"
#include "game/RekenKiesKind.h"
#include "host/ChildCommands.h"
#include "host/Children.h"
#include "host/GameStartup.h"
#include "host/LocalGameServices.h"

namespace {

GameServicePanels::Best bestOf(const LocalGameServices::Best& best) {
    return {best.value, best.day};
}

} // namespace

FamilyPlay::FamilyPlay(std::string dataDir) : root(std::move(dataDir)) {}

std::vector<std::string> FamilyPlay::names() const {
    Children children(root);
    std::string error;
    std::vector<std::string> list;
    if (children.read(error)) {
        for (const Children::Child& child : children.list()) {
            list.push_back(child.name);
        }
    }
    return list;
}

int FamilyPlay::firstTurn(const std::string& childName, Turn& turn, std::string& error) {
    Children children(root);
    if (!children.load(error)) {
        return ChildCommands::EXIT_FAILED;
    }
    if (childName.empty() && children.list().size() > 1) {
        turn = {true, "", ""};
        return 0;
    }
    turn = {false, childName, ""};
    if (childName.empty() && !children.list().empty()) {
        turn.child = children.list().front().name;
    }
    return children.folderToPlay(childName, turn.folder, error) ? 0 : ChildCommands::EXIT_REFUSED;
}

void FamilyPlay::prepare(const Turn& turn, StartupConfig& config) {
    changeAsked = false;
    if (turn.picker) {
        const std::vector<std::string> list = names();
        config.firstScreen = [this, list] {
            return RekenKiesKind::scene(list, [this](const std::string& name) { choose(name); });
        };
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(turn.folder, ignored);
    auto services = std::make_unique<LocalGameServices>(turn.folder);
    connect(*services);
    config.gameServices = std::move(services);
}

void FamilyPlay::connect(LocalGameServices& services) {
    const LocalGameServices* own = &services;
    services.setSignInHook([this] {
        // With one child there is nobody else to be: the button does nothing, as before.
        if (names().size() > 1) {
            askWhoIsPlaying();
        }
    });
    services.setShowAchievementsHook([own] {
        std::vector<GameServicePanels::Achievement> list;
        for (const LocalGameServices::Achievement& achievement : own->achievements()) {
            list.push_back({achievement.id, achievement.unlockedDay});
        }
        GameServicePanels::showAchievements(list);
    });
    const std::string dataDir = root;
    services.setShowLeaderboardsHook([dataDir, own] { showBoard(dataDir, *own); });
}

void FamilyPlay::showBoard(const std::string& dataDir, const LocalGameServices& own) {
    std::vector<GameServicePanels::BoardRow> rows;
    const std::vector<LocalGameServices::BoardEntry> board =
        LocalGameServices::familyBoard(dataDir);
    if (board.size() == 1) {
        // The child's own bests, from the store the game submits to now.
        rows.push_back({board.front().child, bestOf(own.best(LEADERBOARD_LEVEL)),
                        bestOf(own.best(LEADERBOARD_TOTAL_SCORE))});
    } else {
        for (const LocalGameServices::BoardEntry& entry : board) {
            rows.push_back({entry.child, bestOf(entry.level), bestOf(entry.total)});
        }
    }
    GameServicePanels::showBoard(rows);
}

void FamilyPlay::askWhoIsPlaying() {
    engine::log("FamilyPlay: back to who is playing");
    changeAsked = true;
    asked = {true, "", ""};
}

void FamilyPlay::choose(const std::string& name) {
    Children children(root);
    std::string error;
    Turn turn{false, name, ""};
    if (!children.read(error) || !children.folderToPlay(name, turn.folder, error)) {
        engine::logWarning("FamilyPlay: %s cannot play: %s", name.c_str(), error.c_str());
        return;
    }
    changeAsked = true;
    asked = turn;
}

bool FamilyPlay::takeChange(Turn& next) {
    if (!changeAsked) {
        return false;
    }
    changeAsked = false;
    next = asked;
    return true;
}
