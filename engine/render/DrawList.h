#pragma once

#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Texture;

enum class BlendMode { Normal, Additive };

// One textured quad in design units. A quad without texture is a solid colour.
struct DrawQuad {
    // Corners after the full transform: bottom left, bottom right, top left, top right.
    Vec2 corners[4];
    const Texture* texture = nullptr;
    // Texture region in normalised coordinates, v = 0 at the image's top row.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    Color4B color;
    BlendMode blend = BlendMode::Normal;
    bool clipped = false;
    Rect clip;

    bool operator==(const DrawQuad&) const = default;
};

// What a walk of the scene graph hands to a renderer, in drawing order.
class DrawList {
public:
    void add(DrawQuad quad);
    // Clip rectangles nest: a quad added while clips are active carries their intersection.
    void pushClip(const Rect& rect);
    void popClip();
    void clear();

    const std::vector<DrawQuad>& quads() const { return items; }

private:
    std::vector<DrawQuad> items;
    std::vector<Rect> clips;
};

} // namespace engine
