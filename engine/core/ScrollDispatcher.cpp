/*
 * Offers one wheel turn to the running scene's scroll listeners, front-most first, and reports
 * whether one used it. Nothing is remembered between turns.
 */
#include "engine/core/ScrollDispatcher.h"

#include <cmath>
#include <functional>

#include "engine/core/InputOrder.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ScrollListener.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

const std::vector<ScrollListener*>& scrollListenersOf(const Node* node) {
    return node->getScrollListeners();
}

} // namespace

ScrollDispatcher& ScrollDispatcher::getInstance() {
    static ScrollDispatcher dispatcher;
    return dispatcher;
}

bool ScrollDispatcher::scroll(float notches) {
    Scene* scene = SceneManager::getInstance().getRunningScene();
    // NaN, infinite and zero turns are dropped before a listener sees them.
    if (!std::isfinite(notches) || notches == 0 || !input::sceneTakesInput(scene)) {
        return false;
    }
    // Held because a handler may replace or tear down the scene; the inner block ends the roster
    // before this reference is given back.
    scene->retain();
    bool used = false;
    {
        input::ListenerRoster<ScrollListener, decltype(&scrollListenersOf)> roster(
            scene, &scrollListenersOf);
        const ScrollEvent event{notches};
        for (const auto& entry : roster.frontFirst()) {
            // Asked again for each listener, since the previous handler may have started a scene
            // change.
            if (!input::sceneTakesInput(scene)) {
                break;
            }
            if (!roster.stillAttached(entry) || !entry.listener->isEnabled()) {
                continue;
            }
            // A copy, so a handler that reassigns onScroll does not destroy the function being
            // executed.
            std::function<bool(const ScrollEvent&)> handler = entry.listener->onScroll;
            if (handler && handler(event)) {
                used = true;
                break;
            }
        }
    }
    scene->release();
    return used;
}

} // namespace engine
