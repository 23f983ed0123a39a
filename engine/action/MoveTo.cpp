/*
 * Reads the start position when the move starts, not when it is created, so in a sequence it
 * begins where the part before it left the node.
 */
#include "engine/action/MoveTo.h"

#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, Vec2 position) {
    return createAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, Vec2 position) {
    endPosition = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    startPosition = newTarget->getPosition();
}

void MoveTo::update(float t) {
    if (target == nullptr) {
        return;
    }
    // From x = 10 to 30, t = 0.25 gives 15; an easing's t = 1.5 gives 40.
    target->setPosition(interpolate(startPosition.x, endPosition.x, t),
                        interpolate(startPosition.y, endPosition.y, t));
}

} // namespace engine
