#include "engine/action/CallFunc.h"

#include <utility>

#include "engine/base/Log.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) { return createAutoreleased<CallFunc>(std::move(function)); }

bool CallFunc::init(std::function<void()> function) {
    if (!function) {
        log("CallFunc: no function given");
        return false;
    }
    callback = std::move(function);
    return initWithDuration(0);
}

void CallFunc::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    called = false;
}

void CallFunc::update(float) {
    if (called) {
        return;
    }
    // Marked first: the function may stop this action or destroy its target.
    called = true;
    callback();
}

} // namespace engine
