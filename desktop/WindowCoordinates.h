#pragma once

#include "engine/base/Geometry.h"

// Converts window points to frame pixels with the sizes each event was made under. SDL queues
// events: a mouse release can come out of the queue after the window was already resized, so
// asking the window for its size would convert it with the new size. Sizes change here only when
// the resize event itself is handled, in queue order.
class WindowCoordinates {
public:
    void setWindowSize(engine::Size points) { window = points; }
    void setFrameSize(engine::Size pixels) { frame = pixels; }
    engine::Size getWindowSize() const { return window; }
    engine::Size getFrameSize() const { return frame; }

    engine::Vec2 toFrame(float x, float y) const;
    // Finger places come as fractions of the window.
    engine::Vec2 fractionToFrame(float x, float y) const;

private:
    engine::Size window{0, 0};
    engine::Size frame{0, 0};
};
