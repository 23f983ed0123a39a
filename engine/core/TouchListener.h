#pragma once

#include <functional>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

// One finger on the screen, in design units (origin bottom left).
class Touch {
public:
    Touch(int touchId, Vec2 where) : id(touchId), location(where), startLocation(where) {}
    int getId() const { return id; }
    Vec2 getLocation() const { return location; }
    Vec2 getStartLocation() const { return startLocation; }
    Vec2 getPreviousLocation() const { return previousLocation; }
    void moveTo(Vec2 where) {
        previousLocation = location;
        location = where;
    }

private:
    int id;
    Vec2 location;
    Vec2 startLocation;
    Vec2 previousLocation;
};

// A single-touch listener attached to a node (scene-graph priority). onTouchBegan says whether
// it claims the touch; only a claimed touch reports moved, ended or cancelled to it. A
// swallowing claim stops the touch from reaching listeners behind.
class TouchListener : public Ref {
public:
    static TouchListener* create();
    bool init() { return true; }

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallows = swallow; }
    bool isSwallowTouches() const { return swallows; }
    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

private:
    bool swallows = false;
    bool enabled = true;
};

} // namespace engine
