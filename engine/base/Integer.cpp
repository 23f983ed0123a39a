/*
 * Creates boxed ints through the shared two-phase helper, already autoreleased.
 */
#include "engine/base/Integer.h"

namespace engine {

Integer* Integer::create(int value) {
    return createAutoreleased<Integer>(value);
}

} // namespace engine
