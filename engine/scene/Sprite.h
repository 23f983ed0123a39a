#pragma once

#include <string>

#include "engine/render/DrawList.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;

// An image. Its content size in design units is the pixel size divided by the content scale
// factor; it is anchored at its centre.
class Sprite : public Node {
public:
    // Nothing, with one log line naming the file, when the image is missing or malformed.
    static Sprite* create(const std::string& imageName);
    static Sprite* createWithTexture(Texture* texture);
    bool init() override { return true; }
    bool initWithFile(const std::string& imageName);
    bool initWithTexture(Texture* newTexture);
    ~Sprite() override;
    const char* getTypeName() const override { return "Sprite"; }

    // Shows another texture in full, as when the image is swapped for that of a new sprite.
    void setTexture(Texture* newTexture);
    Texture* getTexture() const { return texture; }
    const std::string& getImageName() const;
    void setBlendMode(BlendMode mode) { blend = mode; }

    void draw(DrawList& list, const AffineTransform& world) const override;
    void appendDumpFields(std::string& out) const override;

    Sprite();

private:
    Texture* texture = nullptr;
    BlendMode blend = BlendMode::Normal;
};

// Fills a quad of the given rectangle (content coordinates) with a texture region.
DrawQuad makeQuad(const AffineTransform& world, const Rect& rect, const Texture* texture, float u0,
                  float v0, float u1, float v1, Color4B color, BlendMode blend);

} // namespace engine
