#pragma once

#include <functional>
#include <map>
#include <string>

namespace engine {

class Texture;

// One decode per image file: textures by full path, kept until the cache is cleared.
class TextureCache {
public:
    static TextureCache& getInstance();
    ~TextureCache();

    // The texture of an image name, or null with one log line naming the file.
    Texture* addImage(const std::string& name);
    void removeAllTextures();
    std::size_t size() const { return textures.size(); }
    // Called before a texture leaves the cache, so a renderer can free its handle.
    void setOnRemove(std::function<void(Texture*)> callback) { onRemove = std::move(callback); }
    void forEach(const std::function<void(Texture*)>& visitor) const;

private:
    std::map<std::string, Texture*> textures;
    std::function<void(Texture*)> onRemove;
};

} // namespace engine
