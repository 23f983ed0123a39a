#include "engine/action/EaseElasticOut.h"

#include <cmath>
#include <numbers>

#include "engine/base/Log.h"

namespace engine {

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    return createAutoreleased<EaseElasticOut>(action, period);
}

bool EaseElasticOut::init(ActionInterval* action, float newPeriod) {
    if (!(newPeriod > 0)) {
        logWarning("EaseElasticOut: period %g refused", static_cast<double>(newPeriod));
        return false;
    }
    period = newPeriod;
    return initWithAction(action);
}

float EaseElasticOut::curve(float t, float period) {
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0.0f : 1.0f;
    }
    // A sine swing around 1 under an envelope shrinking as 2^(-10t); the quarter-period shift
    // starts the swing at its trough, so the curve leaves 0 at t = 0.
    const double p = period;
    const double u = t;
    return static_cast<float>(
        std::pow(2.0, -10.0 * u) * std::sin((u - p / 4) * 2 * std::numbers::pi / p) + 1.0);
}

} // namespace engine
