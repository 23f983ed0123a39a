/*
 * Computes CRC-32 and Adler-32 values and inflates raw deflate data, through libdeflate when
 * ENGINE_HAVE_LIBDEFLATE is defined, else through stb_image and plain loops. Both branches define
 * the same three functions. PlainPngDecoder runs them in order: crc32 over each chunk, rawExactly
 * into the row buffer, then adler32 over what came out.
 */
#include "engine/services/Inflate.h"

#include <climits>

#ifdef ENGINE_HAVE_LIBDEFLATE
#include <libdeflate.h>

#include <memory>
#else
#include <array>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#endif

namespace engine::inflate {

#ifdef ENGINE_HAVE_LIBDEFLATE

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t length) {
    return libdeflate_crc32(0, bytes, length);
}

std::uint32_t adler32(const std::uint8_t* bytes, std::size_t length) {
    // The running value of an Adler-32 starts at 1, so no bytes give 1, as in the loop of the
    // other branch.
    return libdeflate_adler32(1, bytes, length);
}

bool rawExactly(const std::uint8_t* stream, std::size_t length, std::uint8_t* out,
                std::size_t outSize) {
    struct Free {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    // One per thread: decodes run on the workers and the main thread at once.
    thread_local std::unique_ptr<libdeflate_decompressor, Free> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) {
        return false;
    }
    std::size_t used = 0, written = 0;
    // Given a place for the written count, libdeflate also reports success for a stream that ends
    // short of outSize, so the count is compared as well.
    return libdeflate_deflate_decompress_ex(decompressor.get(), stream, length, out, outSize, &used,
                                            &written) == LIBDEFLATE_SUCCESS &&
           written == outSize;
}

#else // The browser build: no libdeflate there, stb's inflate and plain loops instead.

namespace {

// Entry n is what eight single-bit steps make of byte n, low bit first. For n = 128, seven shifts
// leave 1 and the eighth step gives 0xedb88320.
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

} // namespace

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t length) {
    static constexpr std::array<std::uint32_t, 256> table = makeCrcTable();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < length; ++i) {
        c = table[(c ^ bytes[i]) & 0xff] ^ (c >> 8);
    }
    // Inverted at the start and the end: no bytes give 0.
    return c ^ 0xffffffffu;
}

std::uint32_t adler32(const std::uint8_t* bytes, std::size_t length) {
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
        // Both sums start the next block below the modulus, which the 5552 limit counts on. The
        // single byte 97 gives a = 98 and b = 98, so 0x00620062.
        a %= modulus;
        b %= modulus;
    }
    return (b << 16) | a;
}

bool rawExactly(const std::uint8_t* stream, std::size_t length, std::uint8_t* out,
                std::size_t outSize) {
    // stb takes its sizes as int; a larger one would change value in the casts below.
    if (length > INT_MAX || outSize > INT_MAX) {
        return false;
    }
    // stb fails rather than write past outSize.
    const int written = stbi_zlib_decode_noheader_buffer(
        reinterpret_cast<char*>(out), static_cast<int>(outSize),
        reinterpret_cast<const char*>(stream), static_cast<int>(length));
    return written >= 0 && static_cast<std::size_t>(written) == outSize;
}

#endif

} // namespace engine::inflate
