#include "engine/services/TextureCache.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/WorkerPool.h"
#include "engine/services/Assets.h"
#include "engine/services/Image.h"
#include "engine/services/Texture.h"

namespace engine {

struct TextureCache::Decoded {
    bool ok = false;
    Image image;
};

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

// The cache's share of every texture ends with the process; a renderer is gone by then.
TextureCache::~TextureCache() {
    onRemove = nullptr;
    removeAllTextures();
}

void TextureCache::prefetch(const std::vector<std::string>& names) {
    WorkerPool& pool = WorkerPool::getInstance();
    if (!pool.isAvailable()) {
        return;
    }
    for (const std::string& name : names) {
        const std::string path = Assets::getInstance().fullPathForName(name);
        if (path.empty() || textures.count(path) != 0 || coming.count(path) != 0) {
            continue;
        }
        auto task =
            std::make_shared<std::packaged_task<Decoded()>>([path] { return readAndDecode(path); });
        std::shared_future<Decoded> result = task->get_future().share();
        if (pool.submit([task] { (*task)(); })) {
            coming.emplace(path, std::move(result));
        }
    }
}

bool TextureCache::takePrefetched(const std::string& path, Decoded& decoded) {
    const auto found = coming.find(path);
    if (found == coming.end()) {
        return false;
    }
    const std::shared_future<Decoded> result = found->second;
    coming.erase(found);
    // The future is this cache's only one: its image can be moved out.
    decoded = std::move(const_cast<Decoded&>(result.get()));
    return decoded.ok;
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
    Decoded decoded;
    if (!takePrefetched(path, decoded)) {
        ++decodedOnDemand;
        std::string bytes;
        if (!assets.readFile(name, bytes)) {
            return nullptr; // logged by Assets
        }
        if (!Image::decodePng(bytes, decoded.image)) {
            logWarning("TextureCache: image \"%s\" is not a readable PNG", name.c_str());
            return nullptr;
        }
    }
    Texture* texture = Texture::create(name, path, std::move(decoded.image));
    if (texture == nullptr) {
        return nullptr;
    }
    texture->retain();
    textures[path] = texture;
    return texture;
}

void TextureCache::removeAllTextures() {
    // Decodes still running finish on their own; nobody takes their images.
    coming.clear();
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

TextureCache::Decoded TextureCache::readAndDecode(const std::string& path) {
    Decoded decoded;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    decoded.ok = !in.bad() && Image::decodePng(bytes, decoded.image);
    return decoded;
}

} // namespace engine
