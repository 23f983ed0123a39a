#include "engine/action/CallFunc.h"

#include <utility>

#include "engine/base/Log.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    return createAutoreleased<CallFunc>(std::move(function));
}

bool CallFunc::init(std::function<void()> function) {
    if (!function) {
        logWarning("CallFunc: no function given");
        return false;
    }
    callback = std::move(function);
    return initWithDuration(0);
}

// Reached once per run: it takes no time, so it ends on its first update.
void CallFunc::update(float) {
    callback();
}

} // namespace engine
