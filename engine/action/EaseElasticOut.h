#pragma once

#include "engine/action/ActionEase.h"

namespace engine {

// Shoots past the end value and swings around it with a shrinking swing until it settles.
// The period (a fraction of the action's time, default 0.3) sets the length of one swing.
class EaseElasticOut : public ActionEase {
public:
    static constexpr float DEFAULT_PERIOD = 0.3f;

    static EaseElasticOut* create(ActionInterval* action, float period = DEFAULT_PERIOD);
    bool init(ActionInterval* action, float period);
    float getPeriod() const { return period; }

    static float curve(float t, float period);

protected:
    float ease(float t) const override { return curve(t, period); }

private:
    float period = DEFAULT_PERIOD;
};

} // namespace engine
