/*
 * Makes listeners through the autorelease helper; their handlers start out empty.
 */
#include "engine/core/TouchListener.h"

namespace engine {

TouchListener* TouchListener::create() {
    return createAutoreleased<TouchListener>();
}

} // namespace engine
