#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A decoded image: straight (not premultiplied) RGBA, rows from the top.
class Image {
public:
    static constexpr int MAX_SIDE = 8192;

    // False for anything that is not a PNG of sane size; out is left empty then.
    static bool decodePng(const std::string& bytes, Image& out);

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

} // namespace engine
