/*
 * Collects objects whose release() is put off until clear(), one release for each time an object
 * was added.
 */
#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    objects.push_back(object);
}

void AutoreleasePool::clear() {
    std::vector<Ref*> draining;
    // Objects added during the releases land in the emptied list and wait for the next clear().
    draining.swap(objects);
    for (Ref* object : draining) {
        object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

} // namespace engine
