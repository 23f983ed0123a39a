#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

// Where a key taps a node that has no menu item of its own (a level tile, a page arrow, a keypad
// key): the touch a finger would give there, at the node's centre as it is drawn now.
class KeyTap {
public:
    // Apart from the mouse (0) and the fingers (1 and up) of the hosts.
    static constexpr int TOUCH_ID = -2;

    // The node's centre in the scene, moved to the nearest point of the screen when the node is
    // partly off it.
    static engine::Vec2 pointOn(const engine::Node* node);
};
