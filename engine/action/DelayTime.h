#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Waits: changes nothing for its duration (a pause inside a sequence).
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }

    void update(float) override {}
};

} // namespace engine
