/*
 * Counts references and deletes the object with the last one. The count is not atomic, so an
 * object's references must be handled on one thread.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    ++referenceCount;
}

void Ref::release() {
    // Also reached when a destructor releases its own object, which would otherwise wrap the count
    // below zero.
    if (referenceCount == 0) {
        logError("Ref::release on an object with no references left");
        return;
    }
    if (--referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

} // namespace engine
