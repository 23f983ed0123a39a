#include <string>

#include "engine/services/Image.h"
#include "tests/fuzz/FuzzTargets.h"

int fuzzPngImage(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::Image image;
    if (engine::Image::decodePng(bytes, image)) {
        FUZZ_REQUIRE(image.width > 0 && image.width <= engine::Image::MAX_SIDE);
        FUZZ_REQUIRE(image.height > 0 && image.height <= engine::Image::MAX_SIDE);
        FUZZ_REQUIRE(image.rgba.size() == static_cast<std::size_t>(image.width) *
                                              static_cast<std::size_t>(image.height) * 4);
    } else {
        FUZZ_REQUIRE(image.width == 0 && image.height == 0 && image.rgba.empty());
    }
    return 0;
}
