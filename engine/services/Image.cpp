#include "engine/services/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include "engine/services/Inflate.h"
#include "engine/services/PlainPngDecoder.h"

namespace engine {

namespace {

// The shipped images take PlainPngDecoder's quick way. For every other file: stb_image checks
// neither the chunk CRCs nor the zlib check value, and reads past a short palette, so the file is
// checked and tidied here first and stb decodes only what passed.

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const std::uint32_t kMaxChunkLength = 0x7fffffffu;
const int kPaletteColour = 3;
const std::size_t kStoredBlock = 65535;

std::uint32_t readBigEndian(const unsigned char* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xff);
    }
}

std::uint32_t crc32(const unsigned char* bytes, std::size_t length) {
    return inflate::crc32(bytes, length);
}

std::uint32_t adler32(const unsigned char* bytes, std::size_t length) {
    return inflate::adler32(bytes, length);
}

void appendChunk(std::string& out, const char* type, const std::string& data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    out += typed;
    appendBigEndian(out, crc32(reinterpret_cast<const unsigned char*>(typed.data()), typed.size()));
}

struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colour = 0;
};

// The file as stb gets it: every chunk's CRC checked, the image data gathered, empty data
// chunks left out (stb copies them from a null buffer) and a short palette filled up with
// opaque black, as libpng reads a missing entry.
class PngChecker {
public:
    bool check(const std::string& file, std::string& forStb) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
        std::size_t size = file.size();
        if (size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) {
            return false;
        }
        forStb.assign(file, 0, sizeof kSignature);
        for (std::size_t at = sizeof kSignature;;) {
            if (size - at < 12) {
                return false; // no IEND
            }
            std::uint32_t length = readBigEndian(bytes + at);
            if (length > kMaxChunkLength || length > size - at - 12) {
                return false;
            }
            const unsigned char* type = bytes + at + 4;
            const unsigned char* data = type + 4;
            if (crc32(type, length + 4) != readBigEndian(data + length)) {
                return false;
            }
            if (!take(type, data, length, at == sizeof kSignature, forStb)) {
                return false;
            }
            if (std::memcmp(type, "IEND", 4) == 0) {
                return storeImageData(forStb);
            }
            at += 12 + std::size_t(length);
        }
    }

private:
    bool take(const unsigned char* type, const unsigned char* data, std::uint32_t length,
              bool first, std::string& forStb) {
        auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
        if (first != is("IHDR") || is("CgBI")) {
            return false; // Apple's variant has no zlib wrapper to check
        }
        if (is("IHDR") && length == 13) {
            png.width = readBigEndian(data);
            png.height = readBigEndian(data + 4);
            png.depth = data[8];
            png.colour = data[9];
            // Refused before anything is inflated.
            if (png.width == 0 || png.height == 0 || png.width > Image::MAX_SIDE ||
                png.height > Image::MAX_SIDE) {
                return false;
            }
        }
        // The image data and the end go in after the check, see storeImageData.
        if (is("IDAT")) {
            imageData.append(reinterpret_cast<const char*>(data), length);
            return true;
        }
        if (is("IEND")) {
            return true;
        }
        if (is("PLTE")) {
            paletteEntries = length / 3;
        }
        if (is("tRNS") && png.colour == kPaletteColour && length > paletteEntries) {
            return false; // more alphas than colours, which the filled palette would hide
        }
        const std::size_t full = png.depth <= 8 ? std::size_t(1) << png.depth : 0;
        if (is("PLTE") && png.colour == kPaletteColour && length % 3 == 0 && length > 0 &&
            paletteEntries < full) {
            std::string palette(reinterpret_cast<const char*>(data), length);
            palette.append((full - paletteEntries) * 3, '\0');
            appendChunk(forStb, "PLTE", palette);
            return true;
        }
        forStb.append(reinterpret_cast<const char*>(type) - 4, std::size_t(length) + 12);
        return true;
    }

    // The zlib stream inflates, and its adler-32 matches what it inflates to. What it inflated to
    // then goes to stb in stored (uncompressed) deflate blocks, which stb copies rather than
    // inflating everything a second time; then the end.
    bool storeImageData(std::string& forStb) const {
        if (imageData.size() < 6) {
            return false;
        }
        const auto* stream = reinterpret_cast<const unsigned char*>(imageData.data());
        std::uint32_t expected = readBigEndian(stream + imageData.size() - 4);
        int inflatedSize = 0;
        char* inflated = stbi_zlib_decode_malloc_guesssize_headerflag(
            imageData.data(), static_cast<int>(imageData.size()), sizeGuess(), &inflatedSize, 1);
        if (inflated == nullptr) {
            return false;
        }
        const auto size = static_cast<std::size_t>(inflatedSize);
        bool intact = adler32(reinterpret_cast<const unsigned char*>(inflated), size) == expected;
        if (intact) {
            appendStoredImageData(forStb, inflated, size, expected);
            appendChunk(forStb, "IEND", std::string());
        }
        stbi_image_free(inflated);
        return intact;
    }

    // One IDAT chunk: a zlib stream of stored blocks. stb reads no chunk CRC, so this chunk's,
    // over megabytes, is left zero.
    static void appendStoredImageData(std::string& out, const char* bytes, std::size_t size,
                                      std::uint32_t adler) {
        const std::size_t blocks = size / kStoredBlock + 1;
        const std::size_t length = 2 + size + blocks * 5 + 4;
        appendBigEndian(out, static_cast<std::uint32_t>(length));
        out += "IDAT";
        out += "\x78\x01"; // deflate, 32K window, no dictionary
        for (std::size_t at = 0, block = 0; block < blocks; ++block) {
            const std::size_t part = std::min(size - at, kStoredBlock);
            const bool last = block + 1 == blocks;
            out += static_cast<char>(last ? 1 : 0);
            out += static_cast<char>(part & 0xff);
            out += static_cast<char>(part >> 8);
            out += static_cast<char>(~part & 0xff);
            out += static_cast<char>((~part >> 8) & 0xff);
            out.append(bytes + at, part);
            at += part;
        }
        appendBigEndian(out, adler);
        appendBigEndian(out, 0);
    }

    // The size of the filtered rows of a plain image, a starting size for inflating.
    int sizeGuess() const {
        std::uint64_t channels = png.colour == 2   ? 3
                                 : png.colour == 4 ? 2
                                 : png.colour == 6 ? 4
                                                   : 1;
        std::uint64_t row =
            (std::uint64_t(png.width) * channels * std::uint64_t(png.depth) + 7) / 8;
        std::uint64_t guess = (row + 1) * png.height;
        return guess > 0 && guess < (64u << 20) ? static_cast<int>(guess) : 4096;
    }

    PngHeader png;
    std::string imageData;
    std::size_t paletteEntries = 0;
};

} // namespace

bool Image::decodePng(const std::string& bytes, Image& out) {
    out = Image();
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        return false;
    }
    if (PlainPngDecoder::decode(bytes, out)) {
        return true;
    }
    PngChecker checker;
    std::string checked;
    if (!checker.check(bytes, checked)) {
        return false;
    }
    int width = 0, height = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(checked.data());
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(checked.size()), &width, &height,
                                            &channels, 4);
    if (pixels == nullptr) {
        return false;
    }
    out.width = width;
    out.height = height;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) *
                                         static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return true;
}

void Image::premultiplyAlpha() {
    if (premultiplied) {
        return;
    }
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const std::uint8_t alpha = rgba[i + 3];
        if (alpha != 255) {
            rgba[i] = premultiply(rgba[i], alpha);
            rgba[i + 1] = premultiply(rgba[i + 1], alpha);
            rgba[i + 2] = premultiply(rgba[i + 2], alpha);
        }
    }
    premultiplied = true;
}

} // namespace engine
