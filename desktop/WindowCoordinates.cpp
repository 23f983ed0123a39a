/*
 * Converts window points and finger fractions to pixels of the centred game frame. Each conversion
 * first scales to drawable pixels and then subtracts the corner of the viewport, which is worked
 * out anew from the stored sizes on each call. The press variants add a bounds test and return
 * nothing outside the frame.
 */
#include "desktop/WindowCoordinates.h"

#include <algorithm>
#include <cmath>

// Takes the full width first and falls back to the full height when that is too tall. A 1000x600
// drawable with shape 2:3 would need height 1500, so it becomes 400x600 at x 300, y 0.
WindowCoordinates::Viewport WindowCoordinates::viewportFor(engine::Size drawable,
                                                           engine::Size shape) {
    const int wide = static_cast<int>(std::lround(drawable.width));
    const int high = static_cast<int>(std::lround(drawable.height));
    // Written as !(side > 0) so that NaN is refused too; without a usable shape the whole drawable
    // is the frame.
    if (wide <= 0 || high <= 0 || !(shape.width > 0) || !(shape.height > 0)) {
        return {0, 0, std::max(wide, 0), std::max(high, 0)};
    }
    const double ratio = static_cast<double>(shape.width) / shape.height;
    int width = wide;
    int height = static_cast<int>(std::lround(wide / ratio));
    if (height > high) {
        height = high;
        width = std::min(wide, static_cast<int>(std::lround(high * ratio)));
    }
    // Rounding can bring a side of a very thin frame to 0; it stays at least one pixel.
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {(wide - width) / 2, (high - height) / 2, width, height};
}

engine::Size WindowCoordinates::getFrameSize() const {
    const Viewport viewport = getViewport();
    return {static_cast<float>(viewport.width), static_cast<float>(viewport.height)};
}

// With a window 500 wide and a drawable 1000 wide, x 300 becomes pixel 600 before the viewport's x
// is taken off. Until the window has a size, points count as pixels, which avoids dividing by
// zero.
engine::Vec2 WindowCoordinates::toFrame(float x, float y) const {
    // Window points and drawable pixels differ on high-density screens.
    const float pixelsX = window.width > 0 ? x * drawable.width / window.width : x;
    const float pixelsY = window.height > 0 ? y * drawable.height / window.height : y;
    const Viewport viewport = getViewport();
    return {pixelsX - static_cast<float>(viewport.x), pixelsY - static_cast<float>(viewport.y)};
}

engine::Vec2 WindowCoordinates::fractionToFrame(float x, float y) const {
    const Viewport viewport = getViewport();
    return {x * drawable.width - static_cast<float>(viewport.x),
            y * drawable.height - static_cast<float>(viewport.y)};
}

bool WindowCoordinates::inFrame(engine::Vec2 frame) const {
    const engine::Size size = getFrameSize();
    // The far edges are outside: in a frame 400 wide, x 399.5 is in and x 400 is not.
    return frame.x >= 0 && frame.y >= 0 && frame.x < size.width && frame.y < size.height;
}

std::optional<engine::Vec2> WindowCoordinates::pressToFrame(float x, float y) const {
    const engine::Vec2 frame = toFrame(x, y);
    return inFrame(frame) ? std::optional(frame) : std::nullopt;
}

std::optional<engine::Vec2> WindowCoordinates::pressFractionToFrame(float x, float y) const {
    const engine::Vec2 frame = fractionToFrame(x, y);
    return inFrame(frame) ? std::optional(frame) : std::nullopt;
}
