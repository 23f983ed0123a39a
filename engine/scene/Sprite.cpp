/*
 * Shows a whole texture as one quad and supplies makeQuad(), which the particle system uses as
 * well. Both create functions end in initWithTexture(), which refuses a null texture, so a sprite
 * they return has an image. setTexture() keeps the owned reference and the content size in step,
 * and draw() builds its quad from that size.
 */
#include "engine/scene/Sprite.h"

#include "engine/core/SceneDump.h"
#include "engine/core/SceneManager.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"

namespace engine {

// The corners run min-min, max-min, min-max, max-max in x and y, so the last two are not in the
// order of a walk around the edge.
DrawQuad makeQuad(const AffineTransform& world, const Rect& rect, const Texture* texture, float u0,
                  float v0, float u1, float v1, Color4B color, BlendMode blend) {
    DrawQuad quad;
    quad.corners[0] = world.apply({rect.getMinX(), rect.getMinY()});
    quad.corners[1] = world.apply({rect.getMaxX(), rect.getMinY()});
    quad.corners[2] = world.apply({rect.getMinX(), rect.getMaxY()});
    quad.corners[3] = world.apply({rect.getMaxX(), rect.getMaxY()});
    quad.texture = texture;
    quad.u0 = u0;
    quad.v0 = v0;
    quad.u1 = u1;
    quad.v1 = v1;
    quad.color = color;
    quad.blend = blend;
    return quad;
}

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite::~Sprite() {
    safeRelease(texture);
}

Sprite* Sprite::create(const std::string& imageName) {
    Sprite* sprite = new (std::nothrow) Sprite();
    if (sprite == nullptr) {
        return nullptr;
    }
    // Without a texture the sprite is deleted directly, as it has not yet been handed to
    // autorelease().
    if (!sprite->initWithFile(imageName)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* sprite = new (std::nothrow) Sprite();
    if (sprite == nullptr) {
        return nullptr;
    }
    if (!sprite->initWithTexture(texture)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool Sprite::initWithFile(const std::string& imageName) {
    // A missing or malformed image has already been logged, once, by the texture cache.
    return initWithTexture(TextureCache::getInstance().addImage(imageName));
}

bool Sprite::initWithTexture(Texture* newTexture) {
    if (newTexture == nullptr) {
        return false;
    }
    setTexture(newTexture);
    return true;
}

// Null is ignored and the current image stays. The new texture is retained before the old one is
// released, and the destructor gives back the last reference.
void Sprite::setTexture(Texture* newTexture) {
    if (newTexture == nullptr || newTexture == texture) {
        return;
    }
    newTexture->retain();
    safeRelease(texture);
    texture = newTexture;
    const float scale = SceneManager::getInstance().getContentScaleFactor();
    // Sizes are in design units: 200 pixels at a scale factor of 2 make a width of 100. This
    // replaces any content size set before.
    setContentSize({newTexture->getPixelsWide() / scale, newTexture->getPixelsHigh() / scale});
}

const std::string& Sprite::getImageName() const {
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    return texture != nullptr ? texture->getName() : none;
}

void Sprite::appendDumpFields(std::string& out) const {
    out += ",\"image\":";
    SceneDump::appendString(out, getImageName());
}

void Sprite::draw(DrawList& list, const AffineTransform& world) const {
    // A sprite set up through init() alone has no texture and adds nothing to the list.
    if (texture == nullptr) {
        return;
    }
    Size size = getContentSize();
    list.add(makeQuad(world, {0, 0, size.width, size.height}, texture, 0, 0, 1, 1,
                      getDisplayedColor(), blend));
}

} // namespace engine
