#include "engine/action/RepeatForever.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
    if (action == nullptr) {
        logWarning("RepeatForever: no action given");
        return false;
    }
    action->retain();
    inner = action;
    return true;
}

RepeatForever::~RepeatForever() {
    safeRelease(inner);
}

void RepeatForever::startWithTarget(Node* newTarget) {
    Action::startWithTarget(newTarget);
    inner->startWithTarget(newTarget);
}

void RepeatForever::stop() {
    if (target != nullptr) {
        inner->stop();
    }
    Action::stop();
}

void RepeatForever::restartInner() {
    inner->stop();
    inner->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    inner->step(dt);
    if (target == nullptr || !inner->isDone()) {
        return; // still running, or stopped by a callback of the inner action
    }
    const float duration = inner->getDuration();
    if (!(duration > 0)) {
        // A round that takes no time runs once per step; looping here would never end.
        restartInner();
        return;
    }
    // Whole rounds skipped by a very long step are left out; only the phase carries over.
    const float carry = std::fmod(inner->getElapsed() - duration, duration);
    restartInner();
    if (carry > 0) {
        inner->step(carry);
    }
}

} // namespace engine
