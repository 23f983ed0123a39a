/*
 * Draws a colour as one untextured quad over the layer's content size, with the colour's alpha
 * kept as the node's opacity.
 */
#include "engine/scene/ColorLayer.h"

#include "engine/scene/Sprite.h"

namespace engine {

ColorLayer* ColorLayer::create(Color4B color) {
    ColorLayer* layer = new (std::nothrow) ColorLayer();
    if (layer == nullptr) {
        return nullptr;
    }
    if (!layer->initWithColor(color)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ColorLayer::initWithColor(Color4B color) {
    // Qualified because this class's own init() calls initWithColor, so a plain init() here would
    // recurse without end.
    if (!Layer::init()) {
        return false;
    }
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void ColorLayer::draw(DrawList& list, const AffineTransform& world) const {
    Size size = getContentSize();
    list.add(makeQuad(world, {0, 0, size.width, size.height}, nullptr, 0, 0, 1, 1,
                      getDisplayedColor(), BlendMode::Normal));
}

} // namespace engine
