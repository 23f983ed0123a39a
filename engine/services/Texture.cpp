/*
 * Holds an image's pixels and, when they came from a file, lets them go and decodes them again on
 * demand. The size and the premultiplied state are copied out in init, so they outlast the pixels
 * and a second decode can be matched against them.
 */
#include "engine/services/Texture.h"

#include "engine/base/FileBytes.h"
#include "engine/base/Log.h"

namespace engine {

Texture* Texture::create(std::string name, Image image) {
    return createAutoreleased<Texture>(std::move(name), std::string(), std::move(image));
}

Texture* Texture::create(std::string name, std::string sourcePath, Image image) {
    return createAutoreleased<Texture>(std::move(name), std::move(sourcePath), std::move(image));
}

bool Texture::init(std::string textureName, std::string path, Image decoded) {
    name = std::move(textureName);
    sourcePath = std::move(path);
    image = std::move(decoded);
    width = image.width;
    height = image.height;
    pixelsWerePremultiplied = image.premultiplied;
    return true;
}

const Image& Texture::getImage() const {
    if (image.rgba.empty() && !sourcePath.empty() && width > 0 && height > 0) {
        std::string bytes;
        Image again;
        // A file whose size in pixels has changed is turned down, since width and height were
        // already given out.
        if (FileBytes::read(sourcePath, bytes) && Image::decodePng(bytes, again) &&
            again.width == width && again.height == height) {
            if (pixelsWerePremultiplied) {
                again.premultiplyAlpha();
            }
            image = std::move(again);
        } else {
            logWarning("Texture: image \"%s\" can no longer be read again", name.c_str());
        }
    }
    return image;
}

Image Texture::takePixels() {
    // Brings back pixels let go earlier, so that there is something to move or copy.
    getImage();
    if (sourcePath.empty()) {
        return image;
    }
    Image taken = std::move(image);
    // Empty again with zero sizes, so the next getImage reads the file.
    image = Image();
    return taken;
}

void Texture::releasePixels() {
    if (!sourcePath.empty()) {
        image.rgba.clear();
        image.rgba.shrink_to_fit();
    }
}

} // namespace engine
