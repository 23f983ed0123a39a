#include "engine/action/EaseElasticIn.h"

#include <cmath>
#include <numbers>

#include "engine/base/Log.h"

namespace engine {

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    return createAutoreleased<EaseElasticIn>(action, period);
}

bool EaseElasticIn::init(ActionInterval* action, float newPeriod) {
    if (!(newPeriod > 0)) {
        logWarning("EaseElasticIn: period %g refused", static_cast<double>(newPeriod));
        return false;
    }
    period = newPeriod;
    return initWithAction(action);
}

float EaseElasticIn::curve(float t, float period) {
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0.0f : 1.0f;
    }
    // A sine swing under an envelope growing as 2^(10(t-1)); the quarter-period shift puts the
    // swing's crest at t = 1, where the curve reaches 1.
    const double p = period;
    const double u = static_cast<double>(t) - 1.0;
    return static_cast<float>(-std::pow(2.0, 10.0 * u) *
                              std::sin((u - p / 4) * 2 * std::numbers::pi / p));
}

} // namespace engine
