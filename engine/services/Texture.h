#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/services/Image.h"

namespace engine {

// A decoded image, shared by every sprite that shows it. Renderers upload the pixels once and
// keep their handle here.
class Texture : public Ref {
public:
    static Texture* create(std::string name, Image image);
    bool init(std::string textureName, Image decoded);

    const std::string& getName() const { return name; }
    int getPixelsWide() const { return image.width; }
    int getPixelsHigh() const { return image.height; }
    const Image& getImage() const { return image; }

    unsigned rendererHandle = 0;

private:
    std::string name;
    Image image;
};

} // namespace engine
