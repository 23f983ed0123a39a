#include "engine/scene/MenuItem.h"

namespace engine {

MenuItem* MenuItem::create(Callback callback) {
    return createAutoreleased<MenuItem>(std::move(callback));
}

bool MenuItem::init(Callback itemCallback) {
    callback = std::move(itemCallback);
    return true;
}

void MenuItem::activate() {
    if (!enabled || !callback) {
        return;
    }
    // The callback may remove this item or replace the scene; both stay alive until it returns.
    Callback running = callback;
    retain();
    running(this);
    release();
}

} // namespace engine
