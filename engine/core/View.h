#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

enum class ResolutionPolicy { StretchToFill };

// The surface the game draws on: its frame size in pixels and the design resolution mapped onto
// it. With stretch-to-fill each axis is scaled on its own to the full frame.
class View : public Ref {
public:
    // A view with the device's default frame size.
    static View* create(const std::string& name);
    bool init(const std::string& viewName);

    const std::string& getName() const { return name; }
    Size getFrameSize() const { return frameSize; }
    // A zero or negative size is refused with a log line; the previous size stays.
    bool setFrameSize(Size size);
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize; }
    float getScaleX() const { return frameSize.width / designSize.width; }
    float getScaleY() const { return frameSize.height / designSize.height; }
    // Frame pixels (origin top left) to design units (origin bottom left), and back.
    Vec2 frameToDesign(Vec2 pixel) const;
    Vec2 designToFrame(Vec2 design) const;

private:
    std::string name;
    Size frameSize{640, 960};
    Size designSize{320, 480};
};

} // namespace engine
