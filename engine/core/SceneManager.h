#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"

namespace engine {

class DrawList;
class Scene;
class View;

// Runs the scenes and the frame loop. Time only moves through tick(dt): the per-frame
// functions, then the actions, then the autorelease pool is drained.
class SceneManager {
public:
    static SceneManager& getInstance();

    View* getView() const { return view; }
    void setView(View* newView);

    // The first scene enters at once.
    void runWithScene(Scene* scene);
    // The new scene takes over at the start of the next tick, so the old one is never
    // destroyed inside its own callbacks. A transition scene keeps the old one on screen.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene; }
    Scene* getPendingScene() const { return pendingScene; }
    // Makes a scene running without the old one's onExit (a finishing transition).
    void setRunningSceneDirectly(Scene* scene);

    void tick(float dt);
    // A stopped frame loop ignores ticks.
    void stopAnimation() { animating = false; }
    void startAnimation() { animating = true; }
    bool isAnimating() const { return animating; }
    void setAnimationInterval(double seconds) { animationInterval = seconds; }
    double getAnimationInterval() const { return animationInterval; }
    void setDisplayStats(bool on) { displayStats = on; }
    bool isDisplayStats() const { return displayStats; }
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return contentScaleFactor; }
    // The design size (320 x 480 for the game).
    Size getWinSize() const;
    std::uint64_t getFrameCount() const { return frames; }

    // Walks the running scene into a draw list.
    void buildDrawList(DrawList& list) const;

    // Ends the running scene and forgets everything (tests, host shutdown).
    void reset();

private:
    View* view = nullptr;
    Scene* runningScene = nullptr;
    Scene* pendingScene = nullptr;
    bool animating = true;
    bool displayStats = false;
    double animationInterval = 1.0 / 60.0;
    float contentScaleFactor = 1.0f;
    std::uint64_t frames = 0;
};

} // namespace engine
