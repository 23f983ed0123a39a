/*
 * Feeds arbitrary bytes to the PNG readers and checks what comes out. The general decode must give
 * an image within the size limits with four bytes per pixel, or leave the image empty; the same
 * bytes then go through the plain decoder, with stb_image as its reference.
 */
#include <cstring>
#include <string>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include "engine/services/Image.h"
#include "engine/services/PlainPngDecoder.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

// The quick decoder checks more than stb: what it accepts, stb decodes to the same pixels.
void requireSameAsStb(const std::string& bytes) {
    engine::Image plain;
    // A refusal proves nothing either way: only accepted input is compared.
    if (!engine::PlainPngDecoder::decode(bytes, plain)) {
        return;
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* reference =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    FUZZ_REQUIRE(reference != nullptr);
    // Comes before the memcmp, which reads as many bytes from stb's buffer as the plain image has.
    FUZZ_REQUIRE(width == plain.width && height == plain.height);
    FUZZ_REQUIRE(std::memcmp(reference, plain.rgba.data(), plain.rgba.size()) == 0);
    stbi_image_free(reference);
}

} // namespace

int fuzzPngImage(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::Image image;
    if (engine::Image::decodePng(bytes, image)) {
        FUZZ_REQUIRE(image.width > 0 && image.width <= engine::Image::MAX_SIDE);
        FUZZ_REQUIRE(image.height > 0 && image.height <= engine::Image::MAX_SIDE);
        FUZZ_REQUIRE(image.rgba.size() == static_cast<std::size_t>(image.width) *
                                              static_cast<std::size_t>(image.height) * 4);
    } else {
        // A failed decode may not leave a half-filled image behind.
        FUZZ_REQUIRE(image.width == 0 && image.height == 0 && image.rgba.empty());
    }
    requireSameAsStb(bytes);
    return 0;
}
