/*
 * Interpolates the two axes separately between the scales read at the start and the end scales
 * stored by init(). A uniform scale is just the same value on both axes.
 */
#include "engine/action/ScaleTo.h"

#include "engine/scene/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    endScaleX = scaleX;
    endScaleY = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    startScaleX = newTarget->getScaleX();
    startScaleY = newTarget->getScaleY();
}

void ScaleTo::update(float t) {
    // The target is null once stop() has run; nothing may be written then.
    if (target == nullptr) {
        return;
    }
    // From 1 to 3, t = 0.25 gives 1.5.
    target->setScaleX(interpolate(startScaleX, endScaleX, t));
    target->setScaleY(interpolate(startScaleY, endScaleY, t));
}

} // namespace engine
