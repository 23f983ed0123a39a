/*
 * Finds room for areas in a square by resting each at the lowest spot along an outline of heights.
 * reset() must come first; place() then picks the spot and raise() lifts the outline there,
 * keeping the runs sorted, without gaps and together as wide as the square.
 */
#include "engine/render/Skyline.h"

#include <algorithm>
#include <cstddef>

namespace engine {

void Skyline::reset(int newSide) {
    side = newSide;
    runs.assign(1, Run{0, 0, side});
}

bool Skyline::place(int width, int height, PixelArea& placed) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    int bestY = side, bestX = 0;
    std::size_t bestRun = runs.size();
    for (std::size_t i = 0; i < runs.size() && runs[i].x + width <= side; ++i) {
        int top = 0;
        for (std::size_t j = i; j < runs.size() && runs[j].x < runs[i].x + width; ++j) {
            top = std::max(top, runs[j].y);
        }
        // The strict comparison keeps the leftmost of equal heights. With side 8 and runs (x, y,
        // width) of (0,4,3) and (3,1,5), a 4x2 area rests at 4 from x=0 but at 1 from x=3, so it
        // goes to (3,1).
        if (top + height <= side && top < bestY) {
            bestY = top;
            bestX = runs[i].x;
            bestRun = i;
        }
    }
    if (bestRun == runs.size()) {
        return false;
    }
    placed = {bestX, bestY, width, height};
    raise(bestRun, bestX, width, bestY + height);
    return true;
}

// A new run at height y covers [x, x + width) from `run` on: runs under it go, one reaching past
// it is cut.
void Skyline::raise(std::size_t run, int x, int width, int y) {
    const int right = x + width;
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(run), Run{x, y, width});
    std::size_t next = run + 1;
    while (next < runs.size() && runs[next].x < right) {
        const int end = runs[next].x + runs[next].width;
        if (end <= right) {
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(next));
        } else {
            // In that example the old run (3,1,5) ends at 8, past right=7, and shrinks to (7,1,1).
            runs[next].x = right;
            runs[next].width = end - right;
            break;
        }
    }
    joinRunsOfEqualHeight();
}

void Skyline::joinRunsOfEqualHeight() {
    for (std::size_t i = 1; i < runs.size();) {
        if (runs[i - 1].y == runs[i].y) {
            runs[i - 1].width += runs[i].width;
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

} // namespace engine
