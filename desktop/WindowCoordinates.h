#pragma once

#include <optional>

#include "engine/base/Geometry.h"

// Where the game's frame lies in the window, and window points converted to frame pixels.
//
// The frame is the largest rectangle of the game's shape centred in the window's drawable; the
// rest are bands. A press on a band reaches no button; a touch pressed in the frame follows the
// pointer out of it, as on a phone's edge.
//
// The sizes are the ones each event was made under. SDL queues events: a mouse release can come
// out of the queue after the window was already resized, so asking the window for its size would
// convert it with the new size. Sizes change here only when the resize event itself is handled,
// in queue order.
class WindowCoordinates {
public:
    // Frame pixels, origin top left, from the drawable's top left corner.
    struct Viewport {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Viewport&) const = default;
    };

    // The largest rectangle of the shape's proportions that fits the drawable, centred.
    static Viewport viewportFor(engine::Size drawable, engine::Size shape);

    void setShape(engine::Size proportions) { shape = proportions; }
    void setWindowSize(engine::Size points) { window = points; }
    void setDrawableSize(engine::Size pixels) { drawable = pixels; }
    engine::Size getWindowSize() const { return window; }
    engine::Size getDrawableSize() const { return drawable; }
    Viewport getViewport() const { return viewportFor(drawable, shape); }
    // The frame the game draws: the viewport's size.
    engine::Size getFrameSize() const;

    // Where a press lands in frame pixels, or nothing on a band.
    std::optional<engine::Vec2> pressToFrame(float x, float y) const;
    // Anywhere, bands included: for touches already pressed.
    engine::Vec2 toFrame(float x, float y) const;
    // Finger places come as fractions of the window.
    std::optional<engine::Vec2> pressFractionToFrame(float x, float y) const;
    engine::Vec2 fractionToFrame(float x, float y) const;

private:
    bool inFrame(engine::Vec2 frame) const;

    engine::Size shape{2, 3};
    engine::Size window{0, 0};
    engine::Size drawable{0, 0};
};
