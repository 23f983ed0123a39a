#include "engine/services/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/services/Assets.h"
#include "engine/services/Image.h"
#include "engine/services/Texture.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::addImage(const std::string& name) {
    const Assets& assets = Assets::getInstance();
    std::string path = assets.fullPathForName(name);
    if (path.empty()) {
        log("TextureCache: image \"%s\" not found or refused", name.c_str());
        return nullptr;
    }
    if (auto found = textures.find(path); found != textures.end()) {
        return found->second;
    }
    std::string bytes;
    Image image;
    if (!assets.readFile(name, bytes) || !Image::decodePng(bytes, image)) {
        log("TextureCache: image \"%s\" is not a readable PNG", name.c_str());
        return nullptr;
    }
    Texture* texture = Texture::create(name, std::move(image));
    if (texture == nullptr) {
        return nullptr;
    }
    texture->retain();
    textures[path] = texture;
    return texture;
}

void TextureCache::removeAllTextures() {
    std::map<std::string, Texture*> old;
    old.swap(textures);
    for (auto& [path, texture] : old) {
        if (onRemove) {
            onRemove(texture);
        }
        texture->release();
    }
}

void TextureCache::forEach(const std::function<void(Texture*)>& visitor) const {
    for (const auto& [path, texture] : textures) {
        visitor(texture);
    }
}

} // namespace engine
