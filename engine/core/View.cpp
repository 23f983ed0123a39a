/*
 * Keeps a frame size in pixels and a design size, and converts points between them by the ratio of
 * each axis. Both setters refuse a size that is not above zero, so the ratios never divide by zero
 * and frameToDesign() can divide by them.
 */
#include "engine/core/View.h"

#include "engine/base/Log.h"
#include "engine/services/DeviceInfo.h"

namespace engine {

View* View::create(const std::string& name) {
    return createAutoreleased<View>(name);
}

bool View::init(const std::string& viewName) {
    name = viewName;
    setFrameSize(DeviceInfo::getInstance().getDefaultFrameSize());
    return true;
}

bool View::setFrameSize(Size size) {
    // The negated comparison also refuses NaN, which a plain <= 0 test would let through.
    if (!(size.width > 0) || !(size.height > 0)) {
        logWarning("View: frame size %gx%g refused, keeping %gx%g", static_cast<double>(size.width),
                   static_cast<double>(size.height), static_cast<double>(frameSize.width),
                   static_cast<double>(frameSize.height));
        return false;
    }
    frameSize = size;
    return true;
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (!(width > 0) || !(height > 0)) {
        logWarning("View: design resolution %gx%g refused", static_cast<double>(width),
                   static_cast<double>(height));
        return;
    }
    designSize = {width, height};
}

// With a 640x960 frame and a 320x480 design, pixel (100, 200) becomes (50, 380).
Vec2 View::frameToDesign(Vec2 pixel) const {
    return {pixel.x / getScaleX(), (frameSize.height - pixel.y) / getScaleY()};
}

Vec2 View::designToFrame(Vec2 design) const {
    return {design.x * getScaleX(), frameSize.height - design.y * getScaleY()};
}

} // namespace engine
