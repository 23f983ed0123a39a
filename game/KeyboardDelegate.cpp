/*
 * The default receiver ignores the number and only logs the call.
 */
#include "game/KeyboardDelegate.h"

#include "engine/base/Log.h"

KeyboardDelegate::~KeyboardDelegate() = default;

void KeyboardDelegate::setGetal(int) {
    engine::log("SetGetal in de interface");
}
