#pragma once

#include "engine/action/ActionEase.h"

namespace engine {

// Arrives like a dropped ball: reaches the end value early and bounces on it three times,
// each bounce lower, never going past it.
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    bool init(ActionInterval* action) { return initWithAction(action); }

    static float curve(float t);

protected:
    float ease(float t) const override { return curve(t); }
};

} // namespace engine
