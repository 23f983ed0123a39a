#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ChildOptions.h"
#include "host/FamilyStore.h"

class LocalGameServices;
struct StartupConfig;

// Who plays a host's run, and the changes between children that the picker and the sign-in
// button ask for. With several children and no child named, a run begins at "who is playing?".
// A change is asked for inside the game's input handling, where the game cannot be torn down;
// the host takes it between frames and starts the game again through the one start-up.
class FamilyPlay {
public:
    // What a start plays: the picker (no place), or a child in its place (FamilyStore).
    struct Turn {
        bool picker = false;
        std::string child; // empty for the one child of a device without names
        std::string place;
    };

    explicit FamilyPlay(std::unique_ptr<FamilyStore> store);

    // The first turn of a run: the child --child names, the only child, or the picker. 0, or
    // with a line an exit status: 1 the list of children cannot be read, 2 no such child.
    int firstTurn(const ChildOptions& options, Turn& turn, std::string& error);
    // Sets up a start of the turn: its first screen and its game services (local ones in the
    // child's place, with the panels and sign-in connected; silent at the picker). The host
    // adds the child's own backends.
    void prepare(const Turn& turn, StartupConfig& config);
    // The change asked for since the last call, if any.
    bool takeChange(Turn& next);

    const FamilyStore& store() const { return *family; }

private:
    void askWhoIsPlaying();
    void choose(const std::string& name);
    void connect(LocalGameServices& services);
    void showBoard(LocalGameServices& own) const;

    std::unique_ptr<FamilyStore> family;
    bool changeAsked = false;
    Turn asked;
};
