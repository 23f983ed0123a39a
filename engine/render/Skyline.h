#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// A rectangle of page pixels, from the page's first row and column.
struct PixelArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelArea&) const = default;
};

// Bottom-left skyline packing into a square: the top edge of what is placed, kept as runs left
// to right; no room until reset(). It only places; what is freed again is the caller's to keep
// track of.
class Skyline {
public:
    // Empties the square and gives it this side.
    void reset(int side);
    // The lowest place, leftmost among equals, where a width x height area rests on what is
    // placed; false when there is no such place (or the area is empty).
    bool place(int width, int height, PixelArea& placed);

private:
    struct Run {
        int x, y, width;
    };

    void raise(std::size_t run, int x, int width, int y);
    void joinRunsOfEqualHeight();

    int side = 0;
    std::vector<Run> runs;
};

} // namespace engine
