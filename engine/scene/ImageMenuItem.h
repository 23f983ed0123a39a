#pragma once

#include <string>

#include "engine/scene/MenuItem.h"

namespace engine {

class Texture;

// A menu item drawn as an image: the normal image, or the pressed one while it is selected.
// Its content size is the normal image's and it is anchored at its centre, like a sprite.
class ImageMenuItem : public MenuItem {
public:
    // Nothing, with one log line naming the file, when either image cannot be loaded.
    static ImageMenuItem* create(const std::string& normalImage, const std::string& pressedImage,
                                 Callback callback);
    bool initWithImages(const std::string& normalImage, const std::string& pressedImage,
                        Callback callback);
    ~ImageMenuItem() override;
    const char* getTypeName() const override { return "ImageMenuItem"; }

    const std::string& getNormalImageName() const;
    const std::string& getPressedImageName() const;
    // The image on screen now: the pressed one while selected.
    const std::string& getShownImageName() const;

    void draw(DrawList& list, const AffineTransform& world) const override;
    void appendDumpFields(std::string& out) const override;

    ImageMenuItem();

private:
    const Texture* shownTexture() const;

    Texture* normal = nullptr;
    Texture* pressed = nullptr;
};

} // namespace engine
