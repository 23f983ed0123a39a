#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace engine {

// Moves a node in a straight line from where it stands when the move starts to a position.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, Vec2 position);
    bool init(float duration, Vec2 position);

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 startPosition;
    Vec2 endPosition;
};

} // namespace engine
