/*
 * Wraps a RefVector in a Ref, so that the list itself can be shared and reference-counted; every
 * operation is forwarded to the RefVector unchanged.
 */
#pragma once

#include <cstddef>

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"

namespace engine {

// A reference-counted array of objects.
class Array : public Ref {
public:
    static Array* create(std::size_t capacity = 0);
    bool init(std::size_t capacity);

    void addObject(Ref* object) { objects.pushBack(object); }
    Ref* objectAtIndex(std::size_t index) const { return objects.at(index); }
    void replaceObjectAtIndex(std::size_t index, Ref* object) { objects.replace(index, object); }
    void removeObjectAtIndex(std::size_t index) { objects.erase(index); }
    std::size_t count() const { return objects.size(); }
    // Gives the live list, not a copy: it follows later changes and must not outlive this array.
    const RefVector<Ref>& data() const { return objects; }

private:
    RefVector<Ref> objects;
};

} // namespace engine
