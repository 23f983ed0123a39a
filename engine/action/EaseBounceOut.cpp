#include "engine/action/EaseBounceOut.h"

namespace engine {

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    return createAutoreleased<EaseBounceOut>(action);
}

float EaseBounceOut::curve(float t) {
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    // Four parabolas of the same steepness touching 1 at 1/2.75, 2/2.75, 2.5/2.75 and 1; each
    // bounce is a quarter as high as the one before (0.25, 0.0625, 0.015625).
    constexpr double k = 7.5625;
    constexpr double w = 2.75;
    double x = t;
    if (x < 1 / w) {
        return static_cast<float>(k * x * x);
    }
    if (x < 2 / w) {
        x -= 1.5 / w;
        return static_cast<float>(k * x * x + 0.75);
    }
    if (x < 2.5 / w) {
        x -= 2.25 / w;
        return static_cast<float>(k * x * x + 0.9375);
    }
    x -= 2.625 / w;
    return static_cast<float>(k * x * x + 0.984375);
}

} // namespace engine
