#include "engine/services/PlainPngDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/services/Image.h"
#include "engine/services/Inflate.h"

namespace engine {

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const std::uint32_t kMaxChunkLength = 0x7fffffffu;
const int kColourRgb = 2;
const int kColourRgba = 6;

std::uint32_t readBigEndian(const std::uint8_t* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

bool isType(const std::uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

struct PlainPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int channels = 0;      // 3 or 4
    std::string imageData; // the zlib stream, its IDAT chunks joined
};

bool readHeader(const std::uint8_t* data, std::uint32_t length, PlainPng& png) {
    if (length != 13) {
        return false;
    }
    png.width = readBigEndian(data);
    png.height = readBigEndian(data + 4);
    const int depth = data[8], colour = data[9];
    const bool plainLayout = data[10] == 0 && data[11] == 0 && data[12] == 0;
    if (png.width == 0 || png.height == 0 || png.width > Image::MAX_SIDE ||
        png.height > Image::MAX_SIDE || depth != 8 || !plainLayout ||
        (colour != kColourRgb && colour != kColourRgba)) {
        return false;
    }
    png.channels = colour == kColourRgba ? 4 : 3;
    return true;
}

// Every chunk whole, IHDR first, IDAT gathered, up to IEND. Ancillary chunks other than tRNS
// are skipped, as stb skips them; anything else is left to the full decoder.
bool readChunks(const std::string& file, PlainPng& png) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    const std::size_t size = file.size();
    if (size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) {
        return false;
    }
    for (std::size_t at = sizeof kSignature;;) {
        if (size - at < 12) {
            return false;
        }
        const std::uint32_t length = readBigEndian(bytes + at);
        if (length > kMaxChunkLength || length > size - at - 12) {
            return false;
        }
        const std::uint8_t* type = bytes + at + 4;
        const std::uint8_t* data = type + 4;
        if (inflate::crc32(type, std::size_t(length) + 4) != readBigEndian(data + length)) {
            return false;
        }
        const bool first = at == sizeof kSignature;
        if (first != isType(type, "IHDR")) {
            return false;
        }
        if (first) {
            if (!readHeader(data, length, png)) {
                return false;
            }
        } else if (isType(type, "IDAT")) {
            png.imageData.append(reinterpret_cast<const char*>(data), length);
        } else if (isType(type, "IEND")) {
            return true;
        } else if ((type[0] & 0x20) == 0 || isType(type, "tRNS")) {
            return false;
        }
        at += 12 + std::size_t(length);
    }
}

// The zlib stream as stb_image reads its header (no preset dictionary, deflate), inflated into
// exactly the filtered rows, with the check value of what it inflated to.
bool inflateRows(const std::string& stream, std::uint8_t* rows, std::size_t rowsSize) {
    if (stream.size() < 6) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    const unsigned cmf = bytes[0], flags = bytes[1];
    if ((cmf * 256 + flags) % 31 != 0 || (flags & 32) != 0 || (cmf & 15) != 8) {
        return false;
    }
    return inflate::rawExactly(bytes + 2, stream.size() - 2, rows, rowsSize) &&
           inflate::adler32(rows, rowsSize) == readBigEndian(bytes + stream.size() - 4);
}

std::uint8_t paeth(int left, int up, int upLeft) {
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc) {
        return static_cast<std::uint8_t>(left);
    }
    return static_cast<std::uint8_t>(pb <= pc ? up : upLeft);
}

// One row of bpp-byte pixels: filter then `count` bytes in, the same bytes unfiltered out,
// above being the unfiltered row before (zeros for the first). The first pixel has nothing on
// its left.
bool unfilterRow(int filter, const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out,
                 std::size_t count, std::size_t bpp) {
    switch (filter) {
    case 0:
        std::memcpy(out, in, count);
        return true;
    case 1:
        std::memcpy(out, in, bpp);
        for (std::size_t i = bpp; i < count; ++i) {
            out[i] = std::uint8_t(in[i] + out[i - bpp]);
        }
        return true;
    case 2:
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = std::uint8_t(in[i] + above[i]);
        }
        return true;
    case 3:
        for (std::size_t i = 0; i < bpp; ++i) {
            out[i] = std::uint8_t(in[i] + (above[i] >> 1));
        }
        for (std::size_t i = bpp; i < count; ++i) {
            out[i] = std::uint8_t(in[i] + ((above[i] + out[i - bpp]) >> 1));
        }
        return true;
    case 4:
        for (std::size_t i = 0; i < bpp; ++i) {
            out[i] = std::uint8_t(in[i] + above[i]); // paeth(0, up, 0) is up
        }
        for (std::size_t i = bpp; i < count; ++i) {
            out[i] = std::uint8_t(in[i] + paeth(out[i - bpp], above[i], above[i - bpp]));
        }
        return true;
    default:
        return false; // as stb: an unknown filter spoils the image
    }
}

// RGBA rows unfilter in place in the pixels; RGB rows through two row buffers, then gain an
// opaque alpha.
bool unfilter(const PlainPng& png, const std::uint8_t* rows, std::uint8_t* pixels) {
    const std::size_t width = png.width, channels = png.channels;
    const std::size_t rowBytes = width * channels;
    std::unique_ptr<std::uint8_t[]> rgbRows;
    if (channels == 3) {
        rgbRows.reset(new std::uint8_t[2 * rowBytes]());
    }
    const std::unique_ptr<std::uint8_t[]> zeros(new std::uint8_t[rowBytes]());
    const std::uint8_t* above = zeros.get();
    for (std::size_t y = 0; y < png.height; ++y, rows += rowBytes + 1) {
        std::uint8_t* out =
            channels == 4 ? pixels + y * rowBytes : rgbRows.get() + (y % 2) * rowBytes;
        if (!unfilterRow(rows[0], rows + 1, above, out, rowBytes, channels)) {
            return false;
        }
        above = out;
        if (channels == 3) {
            std::uint8_t* to = pixels + y * width * 4;
            for (std::size_t x = 0; x < width; ++x, to += 4) {
                std::memcpy(to, out + x * 3, 3);
                to[3] = 255;
            }
        }
    }
    return true;
}

} // namespace

bool PlainPngDecoder::decode(const std::string& bytes, Image& out) {
    out = Image();
    PlainPng png;
    if (!readChunks(bytes, png)) {
        return false;
    }
    const std::size_t rowsSize = (std::size_t(png.width) * png.channels + 1) * png.height;
    const std::unique_ptr<std::uint8_t[]> rows(new (std::nothrow) std::uint8_t[rowsSize]);
    if (!rows || !inflateRows(png.imageData, rows.get(), rowsSize)) {
        return false;
    }
    std::vector<std::uint8_t> pixels(std::size_t(png.width) * png.height * 4);
    if (!unfilter(png, rows.get(), pixels.data())) {
        return false;
    }
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.rgba = std::move(pixels);
    return true;
}

} // namespace engine
