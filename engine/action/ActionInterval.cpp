#include "engine/action/ActionInterval.h"

#include <algorithm>

namespace engine {

bool ActionInterval::initWithDuration(float seconds) {
    duration = seconds > 0 ? seconds : 0.0f;
    return true;
}

void ActionInterval::startWithTarget(Node* newTarget) {
    Action::startWithTarget(newTarget);
    elapsed = 0;
}

void ActionInterval::step(float dt) {
    elapsed += std::max(dt, 0.0f);
    const float t = duration > 0 ? std::min(elapsed / duration, 1.0f) : 1.0f;
    update(t);
}

bool ActionInterval::isDone() const {
    return elapsed >= duration;
}

float ActionInterval::interpolate(float from, float to, float t) {
    // from + (to - from) * 1 can miss to by a rounding step; the end value must be exact.
    return t == 1.0f ? to : from + (to - from) * t;
}

} // namespace engine
