// The engine's decoder against stb_image and libpng: on every image the game ships, on the fuzz
// corpus, and on made-up 8-bit RGB and RGBA files that use every row filter, the pixels are the
// same byte for byte and damaged files are refused.
#include <gtest/gtest.h>

#include <libdeflate.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include "engine/services/Image.h"

using engine::Image;

namespace {

// Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty
// string, not an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks only at the folders themselves, not below them, and matches ".png" in lower case. A
// missing folder throws, which fails the test. The order of the result is up to the file system.
std::vector<std::filesystem::path> pngsIn(const std::vector<std::string>& folders) {
    std::vector<std::filesystem::path> found;
    for (const std::string& folder : folders) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".png") {
                found.push_back(entry.path());
            }
        }
    }
    return found;
}

// stb_image alone, 4 channels; empty when it refuses.
std::vector<std::uint8_t> stbPixels(const std::string& bytes) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return {};
    }
    // Four bytes a pixel whatever the file holds, since 4 channels were asked for. The sizes are
    // widened before multiplying so that the product does not overflow an int.
    std::vector<std::uint8_t> out(pixels, pixels + std::size_t(width) * std::size_t(height) * 4);
    stbi_image_free(pixels);
    return out;
}

// libpng, expanded to 8-bit RGBA; empty when it refuses.
std::vector<std::uint8_t> libpngPixels(const std::string& bytes) {
    png_image image{};
    // libpng's simplified reader wants a zeroed struct with the version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return {};
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which works out the buffer from the format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return out;
}

TEST(PngAgainstReferenceTest, EveryShippedImageIsStbsAndLibpngsPixels) {
    const std::string assets = REKEN_ASSETS_DIR;
    const auto files = pngsIn({assets + "/hd", assets + "/sd"});
    // Guards against a wrong or empty folder, with which the loop would pass without checking
    // anything.
    ASSERT_GT(files.size(), 100u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = readFile(file);
        Image image;
        ASSERT_TRUE(Image::decodePng(bytes, image));
        EXPECT_EQ(image.rgba, stbPixels(bytes));
        EXPECT_EQ(image.rgba, libpngPixels(bytes));
    }
}

// libpng, not stb, is the reference here: stb reads past a short palette.
TEST(PngAgainstReferenceTest, WhatTheCorpusDecodesToIsLibpngsPixels) {
    const auto files = pngsIn({REKEN_PNG_CORPUS_DIR, TEST_FIXTURES_DIR});
    ASSERT_GT(files.size(), 10u);
    int compared = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = readFile(file);
        Image image;
        const std::vector<std::uint8_t> reference = libpngPixels(bytes);
        // Only files that both decoders accept are compared; one that either of them refuses is
        // passed over.
        if (Image::decodePng(bytes, image) && !reference.empty()) {
            EXPECT_EQ(image.rgba, reference);
            ++compared;
        }
    }
    // Without a minimum, a decoder that refused everything would pass.
    EXPECT_GE(compared, 10);
}

// PNG stores its numbers with the highest byte first: 258 becomes 0, 0, 1, 2. The braces build a
// string of exactly four characters, zero bytes included.
std::string bigEndian(std::uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// Length, type, data and CRC. The length counts the data alone, while the CRC covers type and
// data, so an empty chunk still takes 12 bytes.
std::string chunk(const std::string& type, const std::string& data) {
    const std::string typed = type + data;
    return bigEndian(std::uint32_t(data.size())) + typed +
           bigEndian(libdeflate_crc32(0, typed.data(), typed.size()));
}

std::string zlibOf(const std::string& raw) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    // Sized for the worst case first, then cut to the length that the compressor returns.
    std::string out(libdeflate_zlib_compress_bound(compressor, raw.size()), '\0');
    out.resize(
        libdeflate_zlib_compress(compressor, raw.data(), raw.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

// Filtered rows of random pixels, each row with the next filter type in turn (0 to 4).
std::string filteredRows(int width, int height, int channels, unsigned seed) {
    std::mt19937 random(seed);
    std::string rows;
    for (int y = 0; y < height; ++y) {
        // Every PNG row starts with its filter type, so a row is 1 + width * channels bytes long.
        // Five rows are needed to meet all the types.
        rows += char(y % 5);
        for (int i = 0; i < width * channels; ++i) {
            // Many bytes are 255, so undoing a filter often passes the top of a byte and has to
            // wrap: 255 + 3 becomes 2.
            rows += char(random() % 4 == 0 ? 255 : random() & 0xff);
        }
    }
    return rows;
}

std::string pngOfChunks(int width, int height, int colour, const std::string& chunks) {
    // The 13 header bytes: width, height, bit depth 8, the colour type, and zeros for compression,
    // filter method and no interlacing.
    const std::string header = bigEndian(std::uint32_t(width)) + bigEndian(std::uint32_t(height)) +
                               std::string{char(8), char(colour), '\0', '\0', '\0'};
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunks + chunk("IEND", "");
}

std::string png(int width, int height, int colour, const std::string& stream,
                const std::string& extraChunks = "") {
    // The extra chunks go between the header and the image data.
    return pngOfChunks(width, height, colour, extraChunks + chunk("IDAT", stream));
}

// The stream in three image data chunks, an empty one among them.
std::string splitPng(int width, int height, int colour, const std::string& stream) {
    // Rounded down, so the last piece takes the rest: 100 bytes split into 33, 33 and 34. The cuts
    // fall anywhere in the stream, so a decoder has to join the pieces before it can unpack them.
    const std::size_t third = stream.size() / 3;
    return pngOfChunks(width, height, colour,
                       chunk("IDAT", stream.substr(0, third)) + chunk("IDAT", "") +
                           chunk("IDAT", stream.substr(third, third)) +
                           chunk("IDAT", stream.substr(2 * third)));
}

TEST(PngAgainstReferenceTest, PlainRgbAndRgbaFilesAreStbsPixels) {
    // PNG colour type 2 is RGB and 6 is RGBA.
    for (const int colour : {2, 6}) {
        const int channels = colour == 6 ? 4 : 3;
        // The 1 by 1 image has only an unfiltered row, and images one pixel wide have no left
        // neighbour for the filters to use.
        for (const auto& [width, height] : {std::pair{1, 1}, {1, 7}, {5, 11}, {33, 10}}) {
            SCOPED_TRACE(std::to_string(colour) + " " + std::to_string(width) + "x" +
                         std::to_string(height));
            const std::string rows = filteredRows(width, height, channels, unsigned(width));
            const std::string good = png(width, height, colour, zlibOf(rows));
            // The explicit length keeps the zero byte that parts keyword and text in a tEXt chunk.
            // The chunk must not change the pixels.
            const std::string ancillary =
                png(width, height, colour, zlibOf(rows), chunk("tEXt", std::string("a\0b", 3)));
            // Three bytes more than the rows need are unpacked here; they must be ignored and not
            // make the file fail.
            const std::string longer = png(width, height, colour, zlibOf(rows + "\1\2\3"));
            const std::string split = splitPng(width, height, colour, zlibOf(rows));
            for (const std::string& bytes : {good, ancillary, longer, split}) {
                Image image;
                ASSERT_TRUE(Image::decodePng(bytes, image));
                EXPECT_EQ(image.width, width);
                EXPECT_EQ(image.height, height);
                EXPECT_EQ(image.rgba, stbPixels(bytes));
                EXPECT_EQ(image.rgba, libpngPixels(bytes));
            }
        }
    }
}

TEST(PngAgainstReferenceTest, DamagedPlainFilesAreRefused) {
    // Each row is 1 + 9 * 4 = 37 bytes, 222 in all.
    const std::string rows = filteredRows(9, 6, 4, 1);
    const std::string stream = zlibOf(rows);
    std::string badFilter = rows;
    // Byte 0 is the filter type of the first row, and PNG defines only 0 to 4.
    badFilter[0] = 5;
    std::string flippedCheck = stream;
    // A zlib stream ends with the checksum of the unpacked data, so the rows still unpack but no
    // longer match it.
    flippedCheck.back() ^= 0x01;
    std::string presetDictionary = stream;
    // Bit 0x20 of the second zlib byte says that a preset dictionary is needed, which PNG does not
    // allow.
    presetDictionary[1] = char(presetDictionary[1] | 0x20);
    std::string badCrc = png(9, 6, 6, stream);
    // Offset 40 is the last letter of the IDAT type: 8 bytes of signature, 25 of IHDR and 4 of
    // length come before the four letters. The CRC covers the type, so it no longer fits.
    badCrc[40] ^= 0x01;
    // Apart from badCrc the chunk CRCs are made after the damage and fit, so the decoder has to
    // notice the fault further in. "ABCD" is critical because its first letter is a capital, and
    // PNG forbids tRNS with colour type 6.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"an unknown row filter", png(9, 6, 6, zlibOf(badFilter))},
        {"rows missing", png(9, 6, 6, zlibOf(rows.substr(0, rows.size() - 1)))},
        {"a flipped zlib check value", png(9, 6, 6, flippedCheck)},
        {"a zlib header asking for a dictionary", png(9, 6, 6, presetDictionary)},
        {"a stream cut short", png(9, 6, 6, stream.substr(0, stream.size() / 2))},
        {"a flipped byte under its old CRC", badCrc},
        {"an unknown critical chunk", png(9, 6, 6, stream, chunk("ABCD", "x"))},
        {"a transparency chunk where the image has alpha",
         png(9, 6, 6, stream, chunk("tRNS", "ab"))},
    };
    for (const auto& each : damaged) {
        SCOPED_TRACE(each.what);
        Image image;
        EXPECT_FALSE(Image::decodePng(each.bytes, image));
        // A refusal must leave no half-decoded pixels in the image.
        EXPECT_TRUE(image.rgba.empty());
    }
}

} // namespace
