#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/core/KeyEvent.h"

namespace engine {

// A key listener attached to a node (scene-graph priority, as touches). onKeyDown says whether
// it takes the key; only a taken key reports its repeats, its release or its cancellation to
// it. A swallowing listener that takes a key stops it from reaching listeners behind.
class KeyListener : public Ref {
public:
    static KeyListener* create();
    bool init() { return true; }

    std::function<bool(const KeyEvent&)> onKeyDown;
    std::function<void(const KeyEvent&)> onKeyRepeat;
    std::function<void(const KeyEvent&)> onKeyUp;
    // The key let go without acting: its scene went, or the window lost the keyboard.
    std::function<void(const KeyEvent&)> onKeyCancelled;

    void setSwallowKeys(bool swallow) { swallows = swallow; }
    bool isSwallowKeys() const { return swallows; }
    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

private:
    bool swallows = false;
    bool enabled = true;
};

} // namespace engine
