#include "engine/services/Image.h"

#include <array>
#include <cstdint>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace engine {

namespace {

// stb_image checks neither the chunk CRCs nor the zlib check value, and reads past a short
// palette, so the file is checked and tidied here first and stb decodes only what passed.

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const std::uint32_t kMaxChunkLength = 0x7fffffffu;
const int kPaletteColour = 3;

std::uint32_t readBigEndian(const unsigned char* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xff);
    }
}

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

// The CRC-32 of PNG chunks (ISO 3309), over the chunk type and data.
std::uint32_t crc32(const unsigned char* bytes, std::size_t length) {
    static constexpr std::array<std::uint32_t, 256> table = makeCrcTable();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < length; ++i) {
        c = table[(c ^ bytes[i]) & 0xff] ^ (c >> 8);
    }
    return c ^ 0xffffffffu;
}

std::uint32_t adler32(const unsigned char* bytes, std::size_t length) {
    const std::uint32_t modulus = 65521;
    std::uint32_t a = 1, b = 0;
    while (length > 0) {
        // 5552 bytes is the most that can be summed before b could pass 32 bits.
        std::size_t block = length < 5552 ? length : 5552;
        length -= block;
        for (; block > 0; --block) {
            a += *bytes++;
            b += a;
        }
        a %= modulus;
        b %= modulus;
    }
    return (b << 16) | a;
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
                return hasIntactImageData();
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
        if (is("IDAT")) {
            imageData.append(reinterpret_cast<const char*>(data), length);
            if (length == 0) {
                return true;
            }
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

    // The zlib stream inflates, and its adler-32 matches what it inflates to.
    bool hasIntactImageData() const {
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
        bool intact = adler32(reinterpret_cast<const unsigned char*>(inflated),
                              static_cast<std::size_t>(inflatedSize)) == expected;
        stbi_image_free(inflated);
        return intact;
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

} // namespace engine
