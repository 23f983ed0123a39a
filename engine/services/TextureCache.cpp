/*
 * Keeps one retained texture per full path and fills it from a decode started ahead or, failing
 * that, by decoding on the spot. Prefetches go to the ahead decoder at once or wait in a list
 * until a later frame starts, and addImage collects the results. Clearing drops the waiting names
 * and the decoder's work before the textures.
 */
#include "engine/services/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/services/Assets.h"
#include "engine/services/Image.h"
#include "engine/services/Texture.h"
#include "engine/services/WorkerPoolDecoder.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() : ahead(std::make_unique<WorkerPoolDecoder>()) {}

// The cache's share of every texture ends with the process; a renderer is gone by then.
TextureCache::~TextureCache() {
    // Unset first, so that removeAllTextures calls no renderer here.
    onRemove = nullptr;
    removeAllTextures();
}

void TextureCache::setAheadDecoder(std::unique_ptr<AheadDecoder> decoder) {
    if (ahead) {
        ahead->clear();
    }
    ahead = std::move(decoder);
}

void TextureCache::prefetch(const std::vector<std::string>& names) {
    if (!ahead) {
        return;
    }
    for (const std::string& name : names) {
        const std::string path = Assets::getInstance().fullPathForName(name);
        if (!path.empty() && textures.count(path) == 0 && !ahead->isStarted(path)) {
            ahead->start(path);
        }
    }
}

void TextureCache::prefetchAfterFrame(const std::vector<std::string>& names) {
    waiting.push_back({SceneManager::getInstance().getFrameCount(), names});
}

void TextureCache::startPrefetchesBefore(std::uint64_t frame) {
    if (waiting.empty()) {
        return;
    }
    // Names queued during frame 7 stay when this is called with 7 and start when it is called with
    // 8. They are moved out first, so the list is settled before any decode starts.
    std::vector<Waiting> due;
    for (auto it = waiting.begin(); it != waiting.end();) {
        // Past the frame it waited for (or the frame count started again).
        if (it->afterFrame != frame) {
            due.push_back(std::move(*it));
            it = waiting.erase(it);
        } else {
            ++it;
        }
    }
    for (const Waiting& each : due) {
        prefetch(each.names);
    }
}

Texture* TextureCache::addImage(const std::string& name) {
    const Assets& assets = Assets::getInstance();
    std::string path = assets.fullPathForName(name);
    if (path.empty()) {
        logWarning("TextureCache: image \"%s\" not found or refused", name.c_str());
        return nullptr;
    }
    // Looked up by path, not name: two names that resolve to the same file share one texture.
    if (auto found = textures.find(path); found != textures.end()) {
        return found->second;
    }
    Image image;
    if (!ahead || !ahead->take(path, image)) {
        // Counted before the read, so an image that then fails to read or decode counts too.
        ++decodedOnDemand;
        std::string bytes;
        if (!assets.readFile(name, bytes)) {
            return nullptr; // logged by Assets
        }
        if (!Image::decodePng(bytes, image)) {
            logWarning("TextureCache: image \"%s\" is not a readable PNG", name.c_str());
            return nullptr;
        }
        image.premultiplyAlpha(); // as a decode ahead gives it
    }
    Texture* texture = Texture::create(name, path, std::move(image));
    if (texture == nullptr) {
        return nullptr;
    }
    // The cache's own reference, given back in removeAllTextures; without it the autoreleased
    // texture would not outlive its pool.
    texture->retain();
    textures[path] = texture;
    return texture;
}

void TextureCache::removeAllTextures() {
    waiting.clear();
    if (ahead) {
        ahead->clear();
    }
    std::map<std::string, Texture*> old;
    // The map is already empty when the callbacks run, so one that reaches back into the cache
    // cannot disturb this loop or find a texture about to be released.
    old.swap(textures);
    for (auto& [path, texture] : old) {
        if (onRemove) {
            // Before the release, which may destroy the texture.
            onRemove(texture);
        }
        texture->release();
    }
}

void TextureCache::forEach(const std::function<void(Texture*)>& visitor) const {
    for (const auto& [path, texture] : textures) {
        // The loop walks the live map, so a visitor must not clear the cache.
        visitor(texture);
    }
}

} // namespace engine
