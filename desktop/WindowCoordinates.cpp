#include "desktop/WindowCoordinates.h"

engine::Vec2 WindowCoordinates::toFrame(float x, float y) const {
    // Window points and frame pixels differ on high-density screens.
    if (window.width <= 0 || window.height <= 0) {
        return {x, y};
    }
    return {x * frame.width / window.width, y * frame.height / window.height};
}

engine::Vec2 WindowCoordinates::fractionToFrame(float x, float y) const {
    return {x * frame.width, y * frame.height};
}
