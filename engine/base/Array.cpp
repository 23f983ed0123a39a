/*
 * Creates the array; the requested capacity is only passed to reserve(), adding no objects.
 */
#include "engine/base/Array.h"

namespace engine {

Array* Array::create(std::size_t capacity) {
    return createAutoreleased<Array>(capacity);
}

bool Array::init(std::size_t capacity) {
    objects.reserve(capacity);
    return true;
}

} // namespace engine
