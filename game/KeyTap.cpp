/*
 * Turns a node into the world point a key taps: its centre, held within the window.
 */
#include "game/KeyTap.h"

#include <algorithm>

#include "engine/core/SceneManager.h"
#include "engine/scene/Node.h"

engine::Vec2 KeyTap::pointOn(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Vec2 centre = node->convertToWorldSpace({size.width / 2, size.height / 2});
    const engine::Size screen = engine::SceneManager::getInstance().getWinSize();
    // A centre at x = -20 gives x = 0.
    return {std::clamp(centre.x, 0.0f, screen.width), std::clamp(centre.y, 0.0f, screen.height)};
}
