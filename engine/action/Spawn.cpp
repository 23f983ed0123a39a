/*
 * Drives all parts from one shared t, rescaled by partFraction() to each part's own duration. A
 * part's running flag is set at the start and cleared when it reaches its end or is stopped, so a
 * finished part is neither updated nor stopped again, even if an easing moves t back.
 */
#include "engine/action/Spawn.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

Spawn* Spawn::create(std::initializer_list<ActionInterval*> actions) {
    return createAutoreleased<Spawn>(actions);
}

bool Spawn::init(std::initializer_list<ActionInterval*> actions) {
    if (actions.size() == 0) {
        logWarning("Spawn: no actions given");
        return false;
    }
    if (std::find(actions.begin(), actions.end(), nullptr) != actions.end()) {
        logWarning("Spawn: an action is missing");
        return false;
    }
    float longest = 0;
    for (ActionInterval* action : actions) {
        action->retain();
        parts.push_back({action, false});
        longest = std::max(longest, action->getDuration());
    }
    return initWithDuration(longest);
}

Spawn::~Spawn() {
    for (Part& part : parts) {
        part.action->release();
    }
}

void Spawn::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    for (Part& part : parts) {
        part.action->startWithTarget(newTarget);
        part.running = true;
    }
}

void Spawn::stop() {
    for (Part& part : parts) {
        if (part.running) {
            // Cleared before the call, so a nested stop() skips this part.
            part.running = false;
            part.action->stop();
        }
    }
    ActionInterval::stop();
}

float Spawn::partFraction(const ActionInterval* action, float t) const {
    const float partDuration = action->getDuration();
    // Avoids dividing by zero, and ends every part at exactly 1 whatever the rounding.
    if (t >= 1.0f || partDuration <= 0) {
        return 1.0f;
    }
    // With parts of 1 and 2 seconds, t = 0.25 gives the shorter one 0.5, and t = 0.5 already ends
    // it. A negative t passes through unclamped.
    return std::min(t * getDuration() / partDuration, 1.0f);
}

void Spawn::update(float t) {
    for (Part& part : parts) {
        if (!part.running) {
            continue;
        }
        const float fraction = partFraction(part.action, t);
        part.action->update(fraction);
        if (target == nullptr) {
            return; // a part's callback stopped this spawn
        }
        if (fraction >= 1.0f) {
            part.running = false;
            part.action->stop();
        }
    }
}

} // namespace engine
