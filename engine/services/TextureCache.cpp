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

// The cache's share of every texture ends with the process; a renderer is gone by then.
TextureCache::~TextureCache() {
    onRemove = nullptr;
    removeAllTextures();
}

Texture* TextureCache::addImage(const std::string& name) {
    const Assets& assets = Assets::getInstance();
    std::string path = assets.fullPathForName(name);
    if (path.empty()) {
        logWarning("TextureCache: image \"%s\" not found or refused", name.c_str());
        return nullptr;
    }
    if (auto found = textures.find(path); found != textures.end()) {
        return found->second;
    }
    std::string bytes;
    Image image;
    if (!assets.readFile(name, bytes)) {
        return nullptr; // logged by Assets
    }
    if (!Image::decodePng(bytes, image)) {
        logWarning("TextureCache: image \"%s\" is not a readable PNG", name.c_str());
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
