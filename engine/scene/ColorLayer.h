/*
 * A layer drawn as a plain quad, whose init() goes through the virtual initWithColor with
 * transparent black, so overrides see both routes.
 */
#pragma once

#include "engine/scene/Layer.h"

namespace engine {

// A layer filled with one colour.
class ColorLayer : public Layer {
public:
    static ColorLayer* create(Color4B color);
    bool init() override { return initWithColor({0, 0, 0, 0}); }
    virtual bool initWithColor(Color4B color);
    const char* getTypeName() const override { return "ColorLayer"; }
    void draw(DrawList& list, const AffineTransform& world) const override;
};

} // namespace engine
