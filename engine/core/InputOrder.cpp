/*
 * Decides whether a scene may receive input and flattens its node tree into drawing order, which
 * input dispatch then walks backwards.
 */
#include "engine/core/InputOrder.h"

#include <algorithm>

#include "engine/core/SceneManager.h"
#include "engine/scene/Scene.h"

namespace engine::input {

bool sceneTakesInput(const Scene* scene) {
    const SceneManager& manager = SceneManager::getInstance();
    return scene != nullptr && manager.getRunningScene() == scene &&
           manager.getPendingScene() == nullptr && !scene->isTransition();
}

void appendInDrawingOrder(Node* node, std::vector<Node*>& out) {
    const auto& children = node->getChildren();
    // The split relies on children being sorted by z: with -1, 0 and 2, the first is drawn before
    // the node and the others after it.
    auto firstFront = std::find_if(children.begin(), children.end(),
                                   [](const Node* c) { return c->getLocalZOrder() >= 0; });
    for (auto it = children.begin(); it != firstFront; ++it) {
        appendInDrawingOrder(*it, out);
    }
    // A node that is not running is left out, but its children are still visited.
    if (node->isRunning()) {
        out.push_back(node);
    }
    for (auto it = firstFront; it != children.end(); ++it) {
        appendInDrawingOrder(*it, out);
    }
}

} // namespace engine::input
