#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/AheadDecoder.h"

namespace engine {

class Texture;

// One decode per image file: textures by full path, kept until the cache is cleared. The images a
// screen will need can be decoded ahead while something else goes on: on the worker pool, or by
// whatever decoder the host plugs in (the browser's).
class TextureCache {
public:
    static TextureCache& getInstance();
    ~TextureCache();

    // The texture of an image name, or null with one log line naming the file. An image that
    // is being decoded ahead is taken from there. Either way its pixels are premultiplied.
    Texture* addImage(const std::string& name);
    // Starts decoding these images ahead, so that addImage finds them ready. Names already
    // cached, already coming or not found are skipped; nothing is logged (addImage says what went
    // wrong, when the image is asked for).
    void prefetch(const std::vector<std::string>& names);
    // The same, started only once the frame being made now has been drawn, so that decodes for
    // later screens do not compete with the first frame's own.
    void prefetchAfterFrame(const std::vector<std::string>& names);
    // The scene manager's call at the start of each frame: starts what waited for an earlier one.
    void startPrefetchesBefore(std::uint64_t frame);
    // Null: nothing is decoded ahead. The default decodes on the worker pool.
    void setAheadDecoder(std::unique_ptr<AheadDecoder> decoder);
    void removeAllTextures();
    std::size_t size() const { return textures.size(); }
    // Images decoded by addImage itself, because no decode ahead had them.
    std::size_t getDecodedOnDemandCount() const { return decodedOnDemand; }
    // Called before a texture leaves the cache, so a renderer can free its handle.
    void setOnRemove(std::function<void(Texture*)> callback) { onRemove = std::move(callback); }
    void forEach(const std::function<void(Texture*)>& visitor) const;

private:
    TextureCache();

    std::map<std::string, Texture*> textures;
    std::unique_ptr<AheadDecoder> ahead;
    std::function<void(Texture*)> onRemove;
    std::size_t decodedOnDemand = 0;
    struct Waiting {
        std::uint64_t afterFrame = 0;
        std::vector<std::string> names;
    };
    std::vector<Waiting> waiting;
};

} // namespace engine
