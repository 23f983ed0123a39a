#include "engine/services/PlainPngDecoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/base/FreshPages.h"
#include "engine/services/Image.h"
#include "engine/services/Inflate.h"

namespace engine {

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const std::uint32_t kMaxChunkLength = 0x7fffffffu;
const int kColourRgb = 2;
const int kColourRgba = 6;
// A three-byte pixel is read as four: one byte to spare after the last row.
const std::size_t kReadSlack = 1;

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
    int channels = 0; // 3 or 4
    // The zlib stream: in the file when it is one IDAT chunk, else its chunks joined.
    const std::uint8_t* stream = nullptr;
    std::size_t streamSize = 0;
    std::string joined;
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

void addImageData(PlainPng& png, const std::uint8_t* data, std::uint32_t length) {
    if (length == 0) {
        return;
    }
    if (png.stream == nullptr) {
        png.stream = data;
        png.streamSize = length;
        return;
    }
    if (png.joined.empty()) {
        png.joined.assign(reinterpret_cast<const char*>(png.stream), png.streamSize);
    }
    png.joined.append(reinterpret_cast<const char*>(data), length);
    png.stream = reinterpret_cast<const std::uint8_t*>(png.joined.data());
    png.streamSize = png.joined.size();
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
            addImageData(png, data, length);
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
bool inflateRows(const PlainPng& png, std::uint8_t* rows, std::size_t rowsSize) {
    const std::uint8_t* bytes = png.stream;
    const std::size_t size = png.streamSize;
    if (size < 6) {
        return false;
    }
    const unsigned cmf = bytes[0], flags = bytes[1];
    if ((cmf * 256 + flags) % 31 != 0 || (flags & 32) != 0 || (cmf & 15) != 8) {
        return false;
    }
    return inflate::rawExactly(bytes + 2, size - 2, rows, rowsSize) &&
           inflate::adler32(rows, rowsSize) == readBigEndian(bytes + size - 4);
}

// Pixels are handled four bytes at a time, as they are stored: an RGB file's fourth byte is
// set opaque as each pixel is stored (no byte's sum reaches into the next, so the opaque byte
// changes nothing in the other three).
using Pixel = std::uint32_t;
static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

// Always one four-byte load: three bytes copied into a word would stall on the store.
template <std::size_t channels> Pixel load(const std::uint8_t* at) {
    Pixel pixel = 0;
    std::memcpy(&pixel, at, 4);
    return channels == 4 ? pixel : pixel & 0x00ffffffu;
}

Pixel at(const std::uint8_t* row, std::size_t x) {
    return load<4>(row + 4 * x);
}

template <std::size_t channels> void store(std::uint8_t* row, std::size_t x, Pixel pixel) {
    if constexpr (channels == 3) {
        pixel |= 0xff000000u;
    }
    std::memcpy(row + 4 * x, &pixel, 4);
}

// Byte-wise sums and floor averages of four bytes in one word, no carry between the bytes.
Pixel addBytes(Pixel x, Pixel y) {
    return ((x & 0x7f7f7f7fu) + (y & 0x7f7f7f7fu)) ^ ((x ^ y) & 0x80808080u);
}

Pixel averageBytes(Pixel x, Pixel y) {
    return (x & y) + (((x ^ y) & 0xfefefefeu) >> 1);
}

#ifdef __SSE2__
// A Paeth row with the four bytes of a pixel in 16-bit lanes, kept in registers from one pixel
// to the next (the byte sums never carry into a lane's upper half).
template <std::size_t channels>
void paethRow(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out,
              std::size_t width) {
    const __m128i zero = _mm_setzero_si128();
    const auto widen = [zero](Pixel pixel) {
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), zero);
    };
    const auto absolute = [zero](__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(zero, x)); };
    const auto choose = [](__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    };
    __m128i a = zero, c = zero;
    for (std::size_t x = 0; x < width; ++x, in += channels) {
        const __m128i b = widen(at(above, x));
        const __m128i toB = _mm_sub_epi16(b, c), toA = _mm_sub_epi16(a, c);
        const __m128i pa = absolute(toB), pb = absolute(toA);
        const __m128i pc = absolute(_mm_add_epi16(toA, toB));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i nearest =
            choose(_mm_cmpeq_epi16(smallest, pa), a, choose(_mm_cmpeq_epi16(smallest, pb), b, c));
        a = _mm_add_epi8(nearest, widen(load<channels>(in)));
        store<channels>(out, x, static_cast<Pixel>(_mm_cvtsi128_si32(_mm_packus_epi16(a, zero))));
        c = b;
    }
}
#else
// The Paeth predictor: left if it is nearest to left + above - upLeft, else above, else upLeft.
std::uint8_t paeth(int left, int above, int upLeft) {
    const int pa = std::abs(above - upLeft), pb = std::abs(left - upLeft),
              pc = std::abs(left + above - 2 * upLeft);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? left : pb <= pc ? above : upLeft);
}

// Byte by byte where there is no SIMD (the browser build): the channels of a pixel are
// independent, which the compiler can overlap.
template <std::size_t channels>
void paethRow(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out,
              std::size_t width) {
    for (std::size_t k = 0; k < channels; ++k) {
        out[k] = static_cast<std::uint8_t>(in[k] + above[k]); // paeth(0, above, 0) is above
    }
    if constexpr (channels == 3) {
        out[3] = 255;
    }
    for (std::size_t x = 1; x < width; ++x) {
        const std::uint8_t* from = in + x * channels;
        std::uint8_t* to = out + 4 * x;
        const std::uint8_t* up = above + 4 * x;
        for (std::size_t k = 0; k < channels; ++k) {
            to[k] = static_cast<std::uint8_t>(from[k] + paeth(to[k - 4], up[k], up[k - 4]));
        }
        if constexpr (channels == 3) {
            to[3] = 255;
        }
    }
}
#endif

// One row: the filter type, then the filtered pixels of `channels` bytes each, unfiltered into
// four-byte pixels; above is the row before (zeros for the first). The first pixel has nothing
// on its left, and the first row nothing above.
template <std::size_t channels>
bool unfilterRow(int filter, const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out,
                 std::size_t width) {
    Pixel left = 0;
    switch (filter) {
    case 0:
        for (std::size_t x = 0; x < width; ++x, in += channels) {
            store<channels>(out, x, load<channels>(in));
        }
        return true;
    case 1:
        for (std::size_t x = 0; x < width; ++x, in += channels) {
            left = addBytes(load<channels>(in), left);
            store<channels>(out, x, left);
        }
        return true;
    case 2:
        for (std::size_t x = 0; x < width; ++x, in += channels) {
            store<channels>(out, x, addBytes(load<channels>(in), at(above, x)));
        }
        return true;
    case 3:
        for (std::size_t x = 0; x < width; ++x, in += channels) {
            left = addBytes(load<channels>(in), averageBytes(left, at(above, x)));
            store<channels>(out, x, left);
        }
        return true;
    case 4:
        paethRow<channels>(in, above, out, width);
        return true;
    default:
        return false; // as stb: an unknown filter spoils the image
    }
}

// The rows unfiltered in place in the pixels, each reading the one above it there.
bool unfilter(const PlainPng& png, const std::uint8_t* rows, std::uint8_t* pixels) {
    const std::size_t width = png.width, channels = png.channels;
    const std::vector<std::uint8_t> zeros(width * 4, 0);
    const std::uint8_t* above = zeros.data();
    for (std::size_t y = 0; y < png.height; ++y, rows += width * channels + 1) {
        std::uint8_t* out = pixels + y * width * 4;
        const bool unfiltered = channels == 4
                                    ? unfilterRow<4>(rows[0], rows + 1, above, out, width)
                                    : unfilterRow<3>(rows[0], rows + 1, above, out, width);
        if (!unfiltered) {
            return false;
        }
        above = out;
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
    // The filtered rows are inflated into the end of the image's own buffer and unfiltered
    // forwards into its start: a row never reaches the bytes of rows not yet read, so no
    // second buffer is needed (and no fresh memory to fault in).
    const std::size_t rowsSize = (std::size_t(png.width) * png.channels + 1) * png.height;
    const std::size_t pixelsSize = std::size_t(png.width) * png.height * 4;
    const std::size_t rowsAt = std::max(pixelsSize, rowsSize) - rowsSize;
    const std::size_t bufferSize = rowsAt + rowsSize + kReadSlack;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(bufferSize);
    FreshPages::populate(pixels.data(), bufferSize);
    pixels.resize(bufferSize);
    std::uint8_t* rows = pixels.data() + rowsAt;
    if (!inflateRows(png, rows, rowsSize) || !unfilter(png, rows, pixels.data())) {
        return false;
    }
    pixels.resize(pixelsSize);
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.rgba = std::move(pixels);
    out.premultiplied = png.channels == 3; // opaque: multiplying by alpha changes nothing
    return true;
}

} // namespace engine
