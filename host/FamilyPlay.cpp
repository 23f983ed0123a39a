/*
 * Decides which child a start of the game is for, and carries requests to change child from the
 * running game to the host. firstTurn opens the store and gives the first turn; prepare turns a
 * turn into start-up settings. The hooks and the picker set there only note a request in asked and
 * changeAsked, which takeChange later hands over. They hold this object's address, so it must
 * outlive the game.
 */
#include "host/FamilyPlay.h"

#include "engine/base/Log.h"
#include "game/GameServiceIds.h"
#include "game/GameServicePanels.h"
#include "game/RekenKiesKind.h"
#include "host/ChildCommands.h"
#include "host/GameStartup.h"
#include "host/LocalGameServices.h"

namespace {

GameServicePanels::Best bestOf(const LocalGameServices::Best& best) {
    return {best.value, best.day};
}

} // namespace

FamilyPlay::FamilyPlay(std::unique_ptr<FamilyStore> store) : family(std::move(store)) {}

int FamilyPlay::firstTurn(const ChildOptions& options, Turn& turn, std::string& error) {
    if (options.choosing && options.child.empty()) {
        error = "--child needs a name";
        return ChildCommands::EXIT_REFUSED;
    }
    const std::string& childName = options.child;
    if (!family->open(error)) {
        return ChildCommands::EXIT_FAILED;
    }
    const std::vector<std::string> names = family->names();
    if (childName.empty() && names.size() > 1) {
        turn = {true, "", ""};
        return 0;
    }
    // The turn gets the only child's name when none was given, but placeOf below still receives
    // the name as asked, empty or not.
    turn = {false, childName.empty() && !names.empty() ? names.front() : childName, ""};
    return family->placeOf(childName, turn.place, error) ? 0 : ChildCommands::EXIT_REFUSED;
}

void FamilyPlay::prepare(const Turn& turn, StartupConfig& config) {
    // A request left from before this start must not end the new game at once.
    changeAsked = false;
    if (turn.picker) {
        const std::vector<std::string> names = family->names();
        // names is captured by copy, as the scene is made after this function has returned.
        config.firstScreen = [this, names] {
            return RekenKiesKind::scene(names, [this](const std::string& name) { choose(name); });
        };
        return;
    }
    auto services = std::make_unique<LocalGameServices>(family->servicesAt(turn.place));
    // The hooks keep the address of the services; moving the unique_ptr leaves the object where it
    // is, so that address still holds.
    connect(*services);
    config.gameServices = std::move(services);
}

void FamilyPlay::connect(LocalGameServices& services) {
    LocalGameServices* own = &services;
    services.setSignInHook([this] {
        // With one child there is nobody else to be: the button does nothing, as before.
        if (family->names().size() > 1) {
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
    services.setShowLeaderboardsHook([this, own] { showBoard(*own); });
}

void FamilyPlay::showBoard(LocalGameServices& own) const {
    own.flush(); // the board reads every child's file, this child's too
    std::vector<GameServicePanels::BoardRow> rows;
    const std::vector<LocalGameServices::BoardEntry> board = family->board();
    if (board.size() <= 1) {
        // The child's own bests, from the store the game submits to now.
        rows.push_back({board.empty() ? "" : board.front().child,
                        bestOf(own.best(LEADERBOARD_LEVEL)),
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

// The turn is built aside and stored only once its place is found. On failure the name is logged
// and no change is asked for, so the picker stays.
void FamilyPlay::choose(const std::string& name) {
    Turn turn{false, name, ""};
    std::string error;
    if (!family->placeOf(name, turn.place, error)) {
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
    // Clearing the flag hands each request over once. If several came since the last call, the
    // latest one wins, as asked holds a single turn.
    changeAsked = false;
    next = asked;
    return true;
}
