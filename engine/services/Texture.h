#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/services/Image.h"

namespace engine {

// A decoded image, shared by every sprite that shows it. Renderers upload the pixels once and
// keep their handle here; after that the pixels need not stay in memory when the image file can
// give them again.
class Texture : public Ref {
public:
    // Pixels with no file behind them: they stay.
    static Texture* create(std::string name, Image image);
    // Pixels decoded from the file at sourcePath, which can be read again.
    static Texture* create(std::string name, std::string sourcePath, Image image);
    bool init(std::string textureName, std::string path, Image decoded);

    const std::string& getName() const { return name; }
    int getPixelsWide() const { return width; }
    int getPixelsHigh() const { return height; }
    // The pixels (premultiplied for images the texture cache decoded: as they are drawn); decoded
    // again from the file when they were let go (an empty image, with one log line, if the file
    // no longer gives them).
    const Image& getImage() const;
    // Lets the pixels go once a renderer holds them, when the file can give them again.
    void releasePixels();
    // The pixels for an upload: moved out when the file can give them again (as releasePixels
    // lets them go), else a copy.
    Image takePixels();
    bool hasPixelsInMemory() const { return !image.rgba.empty(); }

    unsigned rendererHandle = 0;

private:
    std::string name;
    std::string sourcePath;
    int width = 0;
    int height = 0;
    // Pixels read again from the file come back as they were given.
    bool pixelsWerePremultiplied = false;
    mutable Image image;
};

} // namespace engine
