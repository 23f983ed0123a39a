/*
 * Passes start, stop and progress on to a retained inner action, bending t through ease() on the
 * way. The inner action is never stepped, so only this wrapper's elapsed time counts.
 */
#include "engine/action/ActionEase.h"

#include "engine/base/Log.h"

namespace engine {

ActionEase::~ActionEase() {
    safeRelease(inner);
}

bool ActionEase::initWithAction(ActionInterval* action) {
    if (action == nullptr) {
        logWarning("ActionEase: no action to ease");
        return false;
    }
    action->retain();
    inner = action;
    // The duration is copied here, once.
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    inner->startWithTarget(newTarget);
}

void ActionEase::stop() {
    inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    inner->update(ease(t));
}

} // namespace engine
