/*
 * Reads both start angles when the action starts and moves each axis on its own towards its end
 * angle.
 */
#include "engine/action/SkewTo.h"

#include "engine/scene/Node.h"

namespace engine {

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    return createAutoreleased<SkewTo>(duration, skewX, skewY);
}

bool SkewTo::init(float duration, float skewX, float skewY) {
    endSkewX = skewX;
    endSkewY = skewY;
    return initWithDuration(duration);
}

void SkewTo::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    startSkewX = newTarget->getSkewX();
    startSkewY = newTarget->getSkewY();
}

void SkewTo::update(float t) {
    if (target == nullptr) {
        return;
    }
    // The numbers are interpolated as they are: from 350 to 10, t = 0.5 gives 180.
    target->setSkewX(interpolate(startSkewX, endSkewX, t));
    target->setSkewY(interpolate(startSkewY, endSkewY, t));
}

} // namespace engine
