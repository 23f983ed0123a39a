#pragma once

#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Texture;

// One decode per image file: textures by full path, kept until the cache is cleared. The images a
// screen will need can be decoded ahead, on the worker pool, while something else goes on.
class TextureCache {
public:
    static TextureCache& getInstance();
    ~TextureCache();

    // The texture of an image name, or null with one log line naming the file. An image that
    // is being decoded ahead is waited for.
    Texture* addImage(const std::string& name);
    // Starts decoding these images on the worker pool, so that addImage finds them ready.
    // Names already cached, already coming or not found are skipped; nothing is logged (addImage
    // says what went wrong, when the image is asked for). Does nothing without workers.
    void prefetch(const std::vector<std::string>& names);
    void removeAllTextures();
    std::size_t size() const { return textures.size(); }
    // Images decoded by addImage itself, because no decode ahead had them.
    std::size_t getDecodedOnDemandCount() const { return decodedOnDemand; }
    // Called before a texture leaves the cache, so a renderer can free its handle.
    void setOnRemove(std::function<void(Texture*)> callback) { onRemove = std::move(callback); }
    void forEach(const std::function<void(Texture*)>& visitor) const;

private:
    struct Decoded;
    // On a worker: no log lines; a failure only means addImage does it again and says why.
    static Decoded readAndDecode(const std::string& path);
    // The prefetched image of a path, when its decode worked; the entry is used up.
    bool takePrefetched(const std::string& path, Decoded& decoded);

    std::map<std::string, Texture*> textures;
    std::map<std::string, std::shared_future<Decoded>> coming; // by full path
    std::function<void(Texture*)> onRemove;
    std::size_t decodedOnDemand = 0;
};

} // namespace engine
