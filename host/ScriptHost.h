#pragma once

#include <string>

#include "engine/base/Geometry.h"

// What script commands act on: the headless host, or the desktop window.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual void advanceFrames(int frames) = 0;
    // Touches at design coordinates (origin bottom left).
    virtual void touchDown(engine::Vec2 design) = 0;
    virtual void touchMove(engine::Vec2 design) = 0;
    virtual void touchUp(engine::Vec2 design) = 0;
    // A touch down and up, one frame apart.
    virtual void tap(engine::Vec2 design) {
        touchDown(design);
        advanceFrames(1);
        touchUp(design);
    }
    // A touch moving in a straight line from one point to the other over some frames.
    void drag(engine::Vec2 from, engine::Vec2 to, long frames) {
        touchDown(from);
        for (long i = 1; i <= frames; ++i) {
            advanceFrames(1);
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        touchUp(to);
    }
    // Keys by the engine's names (KeyEvent), as every host's keys reach the game.
    virtual void keyDown(const std::string& name) = 0;
    virtual void keyUp(const std::string& name) = 0;
    // A key down and up, one frame apart.
    virtual void key(const std::string& name) {
        keyDown(name);
        advanceFrames(1);
        keyUp(name);
    }
    // The mouse wheel turned by some notches, positive towards the end of the content.
    virtual void wheel(float notches) = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    virtual bool writeDump(const std::string& path, std::string& error) const = 0;
};
