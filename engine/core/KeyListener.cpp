/*
 * Hands out key listeners that the autorelease pool releases unless retained.
 */
#include "engine/core/KeyListener.h"

namespace engine {

KeyListener* KeyListener::create() {
    return createAutoreleased<KeyListener>();
}

} // namespace engine
