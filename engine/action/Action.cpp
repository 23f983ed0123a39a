/*
 * Keeps the target current between start and stop for subclasses.
 */
#include "engine/action/Action.h"

namespace engine {

void Action::startWithTarget(Node* newTarget) {
    target = newTarget;
}

void Action::stop() {
    target = nullptr;
}

} // namespace engine
