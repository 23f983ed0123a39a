#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// Holds one reference of each autoreleased object until the end of the frame.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    // Releases every object added so far; objects autoreleased while draining wait for the next.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects.size(); }

private:
    std::vector<Ref*> objects;
};

} // namespace engine
