/*
 * Passes decode requests, keyed by path, to functions on the JavaScript side and copies finished
 * pixels into the engine's image. A path is started first and taken later; take fails when no
 * pixels are handed over.
 */
#include "web/BrowserImageDecoder.h"

#include <cstdint>
#include <cstdlib>

#include "engine/services/Image.h"

extern "C" {
int rekenImageDecodeStart(const char* path);
int rekenImageDecodeIsStarted(const char* path);
// The pixels of a finished decode in a malloc'd block (the caller frees it), or null.
std::uint8_t* rekenImageDecodeTake(const char* path, int* width, int* height);
void rekenImageDecodeClear();
}

bool BrowserImageDecoder::start(const std::string& path) {
    return rekenImageDecodeStart(path.c_str()) != 0;
}

bool BrowserImageDecoder::isStarted(const std::string& path) const {
    return rekenImageDecodeIsStarted(path.c_str()) != 0;
}

// On false, out is unchanged. The block is freed whether or not its size is accepted.
bool BrowserImageDecoder::take(const std::string& path, engine::Image& out) {
    int width = 0, height = 0;
    std::uint8_t* pixels = rekenImageDecodeTake(path.c_str(), &width, &height);
    if (pixels == nullptr) {
        return false;
    }
    const bool sane = width > 0 && height > 0 && width <= engine::Image::MAX_SIDE &&
                      height <= engine::Image::MAX_SIDE;
    if (sane) {
        out.width = width;
        out.height = height;
        // Four bytes per pixel, multiplied as size_t rather than int: a 2 x 3 image copies 24
        // bytes.
        out.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) *
                                             static_cast<std::size_t>(height) * 4);
    }
    std::free(pixels);
    return sane;
}

void BrowserImageDecoder::clear() {
    rekenImageDecodeClear();
}
