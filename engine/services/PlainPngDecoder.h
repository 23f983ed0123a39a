#pragma once

#include <string>

namespace engine {

class Image;

// The quick way through the PNGs an app ships: 8-bit RGB or RGBA, not interlaced, no
// transparency chunk, nothing critical besides the image data. One pass checks every chunk's
// CRC, one inflate fills the filtered rows and its Adler-32 is checked, and the rows are
// unfiltered straight into the image's pixels, as stb_image would give them.
class PlainPngDecoder {
public:
    // False for any file it does not take, or does not find whole: the full decoder decides
    // about those (and refuses what is damaged). out is left empty then.
    static bool decode(const std::string& bytes, Image& out);
};

} // namespace engine
