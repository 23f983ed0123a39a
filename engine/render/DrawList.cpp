/*
 * Collects quads in drawing order and stamps each with the clip in force when it is added, so
 * later pushes and pops leave it unchanged.
 */
#include "engine/render/DrawList.h"

#include <algorithm>

namespace engine {

namespace {
Rect intersect(const Rect& a, const Rect& b) {
    float minX = std::max(a.getMinX(), b.getMinX());
    float minY = std::max(a.getMinY(), b.getMinY());
    float maxX = std::min(a.getMaxX(), b.getMaxX());
    float maxY = std::min(a.getMaxY(), b.getMaxY());
    // Rectangles that do not meet give a zero side, not a negative one.
    return {minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY)};
}
} // namespace

void DrawList::add(DrawQuad quad) {
    if (!clips.empty()) {
        quad.clipped = true;
        quad.clip = clips.back();
    }
    items.push_back(quad);
}

void DrawList::pushClip(const Rect& rect) {
    // Each entry is already cut by those below it, so add() needs only the top.
    clips.push_back(clips.empty() ? rect : intersect(clips.back(), rect));
}

void DrawList::popClip() {
    if (!clips.empty()) {
        clips.pop_back();
    }
}

void DrawList::clear() {
    items.clear();
    clips.clear();
}

} // namespace engine
