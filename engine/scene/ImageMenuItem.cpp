/*
 * Loads two textures when the item is made and draws one of them, picked afresh at each draw from
 * the selected flag that the menu sets. Both textures are retained from loading until the
 * destructor, so drawing needs no lookup by name. If either fails to load, create gives up the
 * whole item, so one handed out by create has both.
 */
#include "engine/scene/ImageMenuItem.h"

#include "engine/base/Log.h"
#include "engine/core/SceneDump.h"
#include "engine/core/SceneManager.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Sprite.h"
#include "engine/services/Assets.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"

namespace engine {

namespace {
// The texture of an image, retained, or null after one log line naming the file.
Texture* loadRetained(const std::string& name) {
    // Tested before the cache is asked, so a name that resolves to no file is logged here and goes
    // no further.
    if (Assets::getInstance().fullPathForName(name).empty()) {
        logWarning("ImageMenuItem: cannot load image \"%s\"", name.c_str());
        return nullptr;
    }
    // The cache logs the name itself when the file is not a readable image.
    Texture* texture = TextureCache::getInstance().addImage(name);
    if (texture != nullptr) {
        texture->retain();
    }
    return texture;
}

Size sizeInDesignUnits(const Texture* texture) {
    // At a scale factor of 2, a texture 200 by 80 pixels measures 100 by 40 design units.
    const float scale = SceneManager::getInstance().getContentScaleFactor();
    return {texture->getPixelsWide() / scale, texture->getPixelsHigh() / scale};
}
} // namespace

ImageMenuItem::ImageMenuItem() {
    setAnchorPoint({0.5f, 0.5f});
}

ImageMenuItem::~ImageMenuItem() {
    safeRelease(normal);
    safeRelease(pressed);
}

ImageMenuItem* ImageMenuItem::create(const std::string& normalImage,
                                     const std::string& pressedImage, Callback callback) {
    ImageMenuItem* item = new (std::nothrow) ImageMenuItem();
    if (item == nullptr) {
        return nullptr;
    }
    if (!item->initWithImages(normalImage, pressedImage, std::move(callback))) {
        // Not yet autoreleased, so it is deleted directly; the destructor gives back the normal
        // texture if only the pressed one failed.
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool ImageMenuItem::initWithImages(const std::string& normalImage, const std::string& pressedImage,
                                   Callback callback) {
    if (!MenuItem::init(std::move(callback))) {
        return false;
    }
    normal = loadRetained(normalImage);
    if (normal == nullptr) {
        return false;
    }
    pressed = loadRetained(pressedImage);
    if (pressed == nullptr) {
        return false;
    }
    // Set once from the normal image, so the box that takes touches stays the same while the item
    // is pressed.
    setContentSize(sizeInDesignUnits(normal));
    return true;
}

const std::string& ImageMenuItem::getNormalImageName() const {
    // The result is a reference, so the empty name has to outlive the call.
    static const std::string none;
    return normal != nullptr ? normal->getName() : none;
}

const std::string& ImageMenuItem::getPressedImageName() const {
    static const std::string none;
    return pressed != nullptr ? pressed->getName() : none;
}

const std::string& ImageMenuItem::getShownImageName() const {
    return isSelected() ? getPressedImageName() : getNormalImageName();
}

const Texture* ImageMenuItem::shownTexture() const {
    return isSelected() ? pressed : normal;
}

void ImageMenuItem::draw(DrawList& list, const AffineTransform& world) const {
    const Texture* texture = shownTexture();
    if (texture == nullptr) {
        return;
    }
    // A pressed image of another size is centred on the item.
    const Size content = getContentSize();
    const Size shown = sizeInDesignUnits(texture);
    // With an item 100 wide and a pressed image 120 wide, the area starts at x = -10 and overhangs
    // by 10 on both sides.
    const Rect area{(content.width - shown.width) / 2, (content.height - shown.height) / 2,
                    shown.width, shown.height};
    list.add(makeQuad(world, area, texture, 0, 0, 1, 1, getDisplayedColor(), BlendMode::Normal));
}

void ImageMenuItem::appendDumpFields(std::string& out) const {
    out += ",\"image\":";
    SceneDump::appendString(out, getShownImageName());
}

} // namespace engine
