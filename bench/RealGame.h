#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"

class RekenApp;
class Status;

// The real game launched the way a host launches it: the native entry, a settings file in a
// new temporary folder, the real assets, a 640 x 960 frame, English. Time moves only by exact
// frames; touches go through the engine's touch dispatcher at design coordinates. Log lines are
// dropped while it runs. For benchmarks and budget tests that need the game's real screens.
class RealGame {
public:
    static constexpr float FRAME = 1.0f / 60.0f;

    RealGame() = default;
    ~RealGame();
    RealGame(const RealGame&) = delete;
    RealGame& operator=(const RealGame&) = delete;

    // False with a message when the game does not start.
    bool launch(std::string& error);
    // Ends the game as closing the app does and removes the settings folder.
    void quit();

    void advance(int frames);
    void advanceSeconds(float seconds);
    void tap(engine::Vec2 design);
    Status* status() const;
    // Whether the running scene (not a transition) holds a layer of this type name.
    bool isShowing(const char* layerType) const;

    // From the title screen: the start button, the fade, and until the tiles rest.
    void openLevelSelection();
    // The play scene of a level, once its first exercise shows.
    void openLevel(int level);

private:
    engine::Vec2 toFrame(engine::Vec2 design) const;

    std::string dataDir;
    RekenApp* app = nullptr;
    engine::LogSink previousSink;
};
