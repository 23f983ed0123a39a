/*
 * Hands out scroll listeners that the autorelease pool releases unless retained.
 */
#include "engine/core/ScrollListener.h"

namespace engine {

ScrollListener* ScrollListener::create() {
    return createAutoreleased<ScrollListener>();
}

} // namespace engine
