#include "engine/services/Texture.h"

namespace engine {

Texture* Texture::create(std::string name, Image image) {
    return createAutoreleased<Texture>(std::move(name), std::move(image));
}

bool Texture::init(std::string textureName, Image decoded) {
    name = std::move(textureName);
    image = std::move(decoded);
    return true;
}

} // namespace engine
