#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Skews a node from its skew when the action starts to the given angles in degrees. The angles
// are approached directly, never wrapped around a full turn.
class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float skewX, float skewY);
    bool init(float duration, float skewX, float skewY);

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float startSkewX = 0, startSkewY = 0;
    float endSkewX = 0, endSkewY = 0;
};

} // namespace engine
