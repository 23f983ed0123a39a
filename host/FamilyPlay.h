#pragma once

#include <string>
#include <vector>

class LocalGameServices;
struct StartupConfig;

// Who plays a native host's run, and the changes between children that the picker and the
// sign-in button ask for. With several children and no child named, a run begins at "who is
// playing?". A change is asked for inside the game's input handling, where the game cannot be
// torn down; the host takes it between frames and starts the game again through the one
// start-up.
class FamilyPlay {
public:
    // What a start plays: the picker (no folder), or a child's folder.
    struct Turn {
        bool picker = false;
        std::string child; // empty for the one child of a data folder without names
        std::string folder;
    };

    explicit FamilyPlay(std::string dataDir);

    // The first turn of a run: the named child, the only child, or the picker. 0, or with a
    // line an exit status: 1 the list of children cannot be read, 2 no such child.
    int firstTurn(const std::string& childName, Turn& turn, std::string& error);
    // Sets up a start of the turn: its first screen and its game services (local ones in the
    // child's folder, with the panels and sign-in connected; silent at the picker). The host
    // adds the child's own backends.
    void prepare(const Turn& turn, StartupConfig& config);
    // The change asked for since the last call, if any.
    bool takeChange(Turn& next);

    const std::string& dataDir() const { return root; }
    std::vector<std::string> names() const;

private:
    void askWhoIsPlaying();
    void choose(const std::string& name);
    void connect(LocalGameServices& services);
    static void showBoard(const std::string& dataDir, const LocalGameServices& own);

    std::string root;
    bool changeAsked = false;
    Turn asked;
};
