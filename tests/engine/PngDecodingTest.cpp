/*
 * Builds small PNG files byte by byte and checks what Image::decodePng makes of them, so no image
 * files are needed. The helpers nest: checksums go into chunks and zlib streams, and PalettePng
 * joins those into a whole file behind the signature. Since every length and check value is
 * computed here, a test can damage one spot and keep the rest consistent. The tests cover palettes
 * with missing entries, image data split over several chunks, and damaged files that must be
 * refused with an emptied image.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/Image.h"

using engine::Image;

namespace {

// Bitwise CRC-32 in its reflected form, the one PNG puts at the end of each chunk. It starts from
// all ones and inverts the result.
std::uint32_t crcOf(const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char byte : bytes) {
        c ^= byte;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        }
    }
    return c ^ 0xffffffffu;
}

// Adler-32, the check value that ends a zlib stream. Reducing both sums at every byte keeps them
// below 65521, so each fits its 16-bit half of the result. For the bytes 0, 0, 1, 2 the sums end
// at a = 4 and b = 8, which gives 0x00080004.
std::uint32_t adlerOf(const std::string& bytes) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::string bigEndian(std::uint32_t value) {
    // Each cast keeps the low 8 bits, and the brace list makes a string of exactly four chars even
    // when some are zero.
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// The length counts the data alone, while the CRC covers type and data but not the length. A chunk
// therefore takes 12 bytes more than its data.
std::string chunk(const std::string& type, const std::string& data) {
    return bigEndian(std::uint32_t(data.size())) + type + data + bigEndian(crcOf(type + data));
}

// A zlib stream of one stored block: every image byte is in the file as it is, so a flipped
// byte changes pixels and only the check value can tell.
std::string storedZlib(const std::string& raw) {
    // A stored block has a 16-bit length, so raw may hold at most 65535 bytes.
    std::uint16_t length = std::uint16_t(raw.size());
    std::string stream = "\x78\x01\x01";
    // The length goes low byte first, followed by its complement: 4 bytes of data give 04 00 fb
    // ff. With the three bytes before it, the image data starts at offset 7 of the stream.
    stream += char(length & 0xff);
    stream += char(length >> 8);
    stream += char(~length & 0xff);
    stream += char((~length >> 8) & 0xff);
    return stream + raw + bigEndian(adlerOf(raw));
}

// The 13 bytes of IHDR data; the three zeros select the standard compression and filter methods
// and no interlacing.
std::string header(std::uint32_t width, std::uint32_t height, int depth, int colour) {
    return bigEndian(width) + bigEndian(height) +
           std::string{char(depth), char(colour), '\0', '\0', '\0'};
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";

// A 3 x 1 palette image showing the palette entries 0, 1 and 2, with chunks around its data.
struct PalettePng {
    // The explicit length matters here and in the other byte strings: without it the string would
    // end at the first zero byte.
    std::string palette = std::string("\xff\x00\x00\x00\xff\x00", 6); // red, green: no entry 2
    std::string alphas;
    std::string rows = std::string("\x00\x00\x01\x02", 4); // filter 0, then indices
    std::vector<std::string> dataChunks() const { return {chunk("IDAT", storedZlib(rows))}; }
    std::string bytes(const std::vector<std::string>& data) const {
        std::string png = kSignature + chunk("IHDR", header(3, 1, 8, 3)) + chunk("PLTE", palette);
        // tRNS has to stand after PLTE and before the image data, and an empty alphas leaves the
        // chunk out altogether.
        if (!alphas.empty()) {
            png += chunk("tRNS", alphas);
        }
        for (const std::string& each : data) {
            png += each;
        }
        return png + chunk("IEND", "");
    }
    std::string bytes() const { return bytes(dataChunks()); }
};

std::vector<int> pixels(const Image& image) {
    return std::vector<int>(image.rgba.begin(), image.rgba.end());
}

TEST(PngDecodingTest, AShortPaletteReadsItsMissingEntriesAsOpaqueBlack) {
    Image image;
    PalettePng png;
    ASSERT_TRUE(Image::decodePng(png.bytes(), image));
    EXPECT_EQ(pixels(image), (std::vector<int>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255}));

    // Two alphas for three used entries: 0x80 and 0x40 become 128 and 64, and entry 2 stays
    // opaque.
    png.alphas = std::string("\x80\x40", 2);
    ASSERT_TRUE(Image::decodePng(png.bytes(), image));
    EXPECT_EQ(pixels(image), (std::vector<int>{255, 0, 0, 128, 0, 255, 0, 64, 0, 0, 0, 255}));

    // Packed indices reach only as far as their bit depth allows: 2 bits, entries 0..3.
    std::string packed = kSignature + chunk("IHDR", header(4, 1, 2, 3)) +
                         chunk("PLTE", std::string("\x10\x20\x30", 3)) +
                         chunk("IDAT", storedZlib(std::string("\x00\x1b", 2))) + chunk("IEND", "");
    // The byte 0x1b is 00 01 10 11 in bits, so the four pixels use entries 0, 1, 2 and 3. The
    // palette holds just entry 0, and the other three pixels come out black.
    ASSERT_TRUE(Image::decodePng(packed, image));
    EXPECT_EQ(pixels(image),
              (std::vector<int>{16, 32, 48, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
}

TEST(PngDecodingTest, EmptyImageDataChunksAreSkipped) {
    PalettePng png;
    Image plain, withEmpty;
    ASSERT_TRUE(Image::decodePng(png.bytes(), plain));
    std::string stream = storedZlib(png.rows);
    // The second file cuts the stream after 5 bytes, between the stored length and its complement,
    // with an empty chunk in the gap. The decoder must join the pieces before it reads the stream.
    const std::string split[] = {
        png.bytes({chunk("IDAT", ""), chunk("IDAT", stream)}),
        png.bytes({chunk("IDAT", stream.substr(0, 5)), chunk("IDAT", ""),
                   chunk("IDAT", stream.substr(5)), chunk("IDAT", "")}),
    };
    for (const std::string& bytes : split) {
        ASSERT_TRUE(Image::decodePng(bytes, withEmpty));
        EXPECT_EQ(pixels(withEmpty), pixels(plain));
    }
    // An empty chunk on its own leaves no zlib stream at all, which is an error.
    EXPECT_FALSE(Image::decodePng(png.bytes({chunk("IDAT", "")}), withEmpty));
}

TEST(PngDecodingTest, DamagedFilesAreRefused) {
    PalettePng good;
    const std::string stream = storedZlib(good.rows);
    // Wraps the changed stream in a fresh chunk with a matching CRC, so the refusal has to come
    // from the zlib data.
    auto withStream = [&](std::string changed) { return good.bytes({chunk("IDAT", changed)}); };
    std::string flippedPixel = stream;
    // Offset 9 is the third image byte, index 1, which turns into the equally valid index 0. The
    // data would now sum to 0x00060003, but the stream still says 0x00080004.
    flippedPixel[9] ^= 0x01;
    std::string flippedCheck = stream;
    flippedCheck.back() ^= 0x01;
    std::string badCrc = good.bytes();
    badCrc[kSignature.size() + 8 + 13 + 4 + 8 + 2] ^= 0x01; // a palette byte, CRC unchanged
    const std::string goodBytes = good.bytes();
    PalettePng tooManyAlphas = good;
    tooManyAlphas.alphas = std::string("\x01\x02\x03", 3);

    // The cuts are counted from the end: IEND takes 12 bytes, and 20 also removes the CRC of IDAT
    // and the last 4 of its 15 data bytes. The oversized image has a full row, one filter byte and
    // MAX_SIDE + 1 samples, so its data matches its header.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"a flipped image byte (chunk CRC recomputed)", withStream(flippedPixel)},
        {"a flipped zlib check value", withStream(flippedCheck)},
        {"a zlib stream cut short", withStream(stream.substr(0, stream.size() - 2))},
        {"no zlib check value at all", withStream(stream.substr(0, stream.size() - 4))},
        {"a flipped palette byte under its old CRC", badCrc},
        {"no IEND", goodBytes.substr(0, goodBytes.size() - 12)},
        {"a chunk longer than the file", goodBytes.substr(0, goodBytes.size() - 20)},
        {"the data before the header",
         kSignature + good.dataChunks()[0] + chunk("IHDR", header(3, 1, 8, 3))},
        {"two headers", kSignature + chunk("IHDR", header(3, 1, 8, 3)) + goodBytes.substr(8)},
        {"more alphas than palette entries", tooManyAlphas.bytes()},
        {"wider than any texture",
         kSignature + chunk("IHDR", header(Image::MAX_SIDE + 1, 1, 8, 0)) +
             chunk("IDAT", storedZlib(std::string(Image::MAX_SIDE + 2, '\0'))) + chunk("IEND", "")},
    };
    Image image;
    // Decoding the good file first leaves pixels in the image, so the first refusal has to clear
    // them.
    ASSERT_TRUE(Image::decodePng(goodBytes, image));
    for (const auto& each : damaged) {
        SCOPED_TRACE(each.what);
        EXPECT_FALSE(Image::decodePng(each.bytes, image));
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.rgba.empty());
    }
}

} // namespace
