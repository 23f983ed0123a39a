#pragma once

#include <functional>

#include "engine/base/Ref.h"

namespace engine {

// The mouse wheel (or a touchpad's scrolling) turned: in notches of a wheel, positive towards
// the end of the content (what a wheel turned towards the player shows).
struct ScrollEvent {
    float notches = 0;
};

// A wheel listener attached to a node, asked front-most first as keys are. onScroll says whether
// it used the turn; the first that does ends it.
class ScrollListener : public Ref {
public:
    static ScrollListener* create();
    bool init() { return true; }

    std::function<bool(const ScrollEvent&)> onScroll;

    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

private:
    bool enabled = true;
};

} // namespace engine
