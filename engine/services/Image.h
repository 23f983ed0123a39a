#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A decoded image: RGBA rows from the top, straight as decoded or with the colours multiplied by
// alpha (as they are drawn) once premultiplyAlpha() ran.
class Image {
public:
    static constexpr int MAX_SIDE = 8192;

    // False for anything that is not a PNG of sane size; out is left empty then.
    static bool decodePng(const std::string& bytes, Image& out);
    // One colour channel multiplied by alpha, rounded.
    static std::uint8_t premultiply(std::uint8_t channel, std::uint8_t alpha) {
        return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
    }

    // Multiplies the colours by alpha, once.
    void premultiplyAlpha();

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // Also true of an image decoded from a file without alpha, whose colours stay as they are.
    bool premultiplied = false;
};

} // namespace engine
