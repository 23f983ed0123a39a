/*
 * Encodes pixels to PNG in memory first and only then hands the bytes to OutputFile, so a failed
 * encoding leaves the target path untouched. An empty string is the one sign of failure between
 * the two steps.
 */
#include "host/PngWriter.h"

#include "host/OutputFile.h"

// Static, so no other user of stb_image_write in the program can clash with ours.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// The encoder's callback; context is the string that encode() passes in.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

} // namespace

std::string PngWriter::encode(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::string bytes;
    // The buffer must hold exactly four bytes a pixel, 2 by 3 needing 24, because the encoder
    // reads by the dimensions alone.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        return bytes;
    }
    if (stbi_write_png_to_func(appendBytes, &bytes, width, height, 4, rgba.data(), width * 4) ==
        0) {
        bytes.clear();
    }
    return bytes;
}

bool PngWriter::write(const std::string& path, int width, int height,
                      const std::vector<std::uint8_t>& rgba, std::string& error) {
    const std::string bytes = encode(width, height, rgba);
    if (bytes.empty()) {
        error = "screenshot: no pixels to write to " + path;
        return false;
    }
    return OutputFile::write(path, bytes, error);
}
