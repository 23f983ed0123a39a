#pragma once

#include <functional>

#include "engine/action/ActionInterval.h"

namespace engine {

// Calls a function once, the moment it is reached; takes no time. In a sequence it marks
// "when the part before me has ended". The function may remove or destroy the target.
class CallFunc : public ActionInterval {
public:
    static CallFunc* create(std::function<void()> function);
    bool init(std::function<void()> function);

    void update(float t) override;

private:
    std::function<void()> callback;
};

} // namespace engine
