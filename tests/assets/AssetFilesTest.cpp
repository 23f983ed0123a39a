/*
 * Checks the asset files on disk: that the listed names exist in both resolution folders, that
 * pictures decode at the expected sizes, that sounds have the right headers and that the total
 * stays small. File contents pass through readBytes() into either the PNG decoder or the header
 * checks, while listedNames() and filesIn() supply the names to loop over. The tests only read
 * below assetsDir and share no changing state, so they can run in any order.
 */
#include "engine/services/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path assetsDir = REKEN_ASSETS_DIR;
const char* const folders[] = {"hd", "sd"};

// A file that cannot be opened gives an empty string, not an error, so a missing file shows up in
// the callers as a failed decode or a failed size check.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A missing names.txt gives an empty list. The fixed count in the first test catches that; the
// sound test would then loop over nothing and pass.
std::vector<std::string> listedNames() {
    std::vector<std::string> names;
    std::ifstream in(assetsDir / "names.txt");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            names.push_back(line);
    }
    return names;
}

// Directory order is unspecified, so the set's sorting is what makes two folders comparable.
// Subfolders are not entered, and a folder that does not exist throws.
std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(assetsDir / folder)) {
        if (entry.is_regular_file())
            names.insert(entry.path().filename().string());
    }
    return names;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test must come first: for "a.c" and ".png" the unsigned 3 - 4 would wrap to a huge
    // offset.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

engine::Image decoded(const std::string& folder, const std::string& name) {
    engine::Image image;
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one. Callers still get an image after a failed decode, so they check its width before
    // relying on it.
    EXPECT_TRUE(engine::Image::decodePng(readBytes(assetsDir / folder / name), image))
        << folder << "/" << name;
    return image;
}

TEST(AssetFiles, EveryListedNameIsInBothFolders) {
    const std::vector<std::string> names = listedNames();
    // Adding or removing a name in names.txt means changing this count too.
    EXPECT_EQ(names.size(), 61u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size())
        << "a name is listed twice";
    for (const char* folder : folders) {
        const std::set<std::string> present = filesIn(folder);
        for (const std::string& name : names)
            EXPECT_TRUE(present.count(name)) << folder << "/" << name << " is missing";
    }
}

TEST(AssetFiles, BothFoldersHoldTheSameFileNames) {
    EXPECT_EQ(filesIn("hd"), filesIn("sd"));
}

TEST(AssetFiles, EveryImageDecodesAndSdIsHalfOfHd) {
    int images = 0;
    for (const std::string& name : filesIn("hd")) {
        if (!endsWith(name, ".png"))
            continue;
        ++images;
        const engine::Image hd = decoded("hd", name);
        const engine::Image sd = decoded("sd", name);
        ASSERT_GT(hd.width, 1) << name;
        EXPECT_EQ(hd.rgba.size(), static_cast<size_t>(hd.width) * hd.height * 4) << name;
        // The margin of 2 leaves room for rounding odd sizes: an hd width of 25 accepts an sd
        // width of 12 (24) or 13 (26).
        EXPECT_NEAR(sd.width * 2, hd.width, 2) << name;
        EXPECT_NEAR(sd.height * 2, hd.height, 2) << name;
    }
    // A lower bound, so a nearly empty folder cannot pass by having little to check, while new
    // pictures may be added freely.
    EXPECT_GE(images, 52);
}

// Sizes the layouts of the screens are built around, in hd pixels (twice the design units).
TEST(AssetFiles, ImagesHaveTheSizesTheScreensAreLaidOutFor) {
    struct Expected {
        const char* name;
        int width;
        int height;
    };
    const Expected table[] = {
        {"backeiland.png", 640, 960}, {"levelback.png", 640, 960},  {"keyboardback.png", 640, 600},
        {"keynumber.png", 400, 88},   {"key5.png", 92, 92},         {"levelschild.png", 200, 200},
        {"ster50.png", 50, 50},       {"resultback.png", 640, 124}, {"scoreback.png", 640, 92},
        {"pagina.png", 24, 24},
    };
    for (const Expected& e : table) {
        const engine::Image image = decoded("hd", e.name);
        EXPECT_EQ(image.width, e.width) << e.name;
        EXPECT_EQ(image.height, e.height) << e.name;
    }
    // Keys on a 50-unit grid must leave a gap; the number field and answer buttons stand 48 apart.
    EXPECT_LT(decoded("hd", "key0.png").width, 100);
    // 48 design units are 96 hd pixels; the 88 in the table above leaves a gap of 8.
    EXPECT_LT(decoded("hd", "keynumber.png").height, 96);
}

// The title's letters are fitted inside their image: nothing of them touches its border, where
// the screens would cut them off.
TEST(AssetFiles, TitleLettersKeepClearOfTheirImageBorder) {
    for (const char* folder : folders) {
        for (const char* name : {"titel_nl.png", "titel_en.png", "titel_es.png"}) {
            SCOPED_TRACE(std::string(folder) + "/" + name);
            const engine::Image image = decoded(folder, name);
            ASSERT_GT(image.width, 2);
            int inkOnBorder = 0;
            int ink = 0;
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    // Alpha is the fourth byte of a pixel: in an image 10 wide, pixel (2, 1) has
                    // it at (1 * 10 + 2) * 4 + 3 = 51. Even the faintest edge pixel counts as
                    // drawn.
                    const bool drawn =
                        image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3] > 0;
                    const bool border =
                        x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1;
                    ink += drawn ? 1 : 0;
                    inkOnBorder += drawn && border ? 1 : 0;
                }
            }
            EXPECT_EQ(inkOnBorder, 0);
            // A blank image would pass the border check, so over a tenth of the area must be
            // drawn.
            EXPECT_GT(ink, image.width * image.height / 10) << "the letters are drawn";
        }
    }
}

TEST(AssetFiles, SoundsAreMp3OrWavAsTheirNamesSay) {
    for (const std::string& name : listedNames()) {
        const std::string bytes = readBytes(assetsDir / "hd" / name);
        if (endsWith(name, ".mp3")) {
            ASSERT_GE(bytes.size(), 4u) << name;
            // An MPEG audio frame straight away: no ID3 tag (it would carry a date).
            EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 0xff) << name;
            // The frame sync is eleven set bits: the whole first byte and the top three of the
            // second, so 0xfb passes. The casts matter where char is signed and 0xff would read as
            // -1.
            EXPECT_EQ(static_cast<std::uint8_t>(bytes[1]) & 0xe0, 0xe0) << name;
        } else if (endsWith(name, ".wav")) {
            // Ensures both substr() calls below stay in range; bytes 4 to 7 between the two tags
            // hold the chunk size and are not checked.
            ASSERT_GE(bytes.size(), 44u) << name;
            EXPECT_EQ(bytes.substr(0, 4), "RIFF") << name;
            EXPECT_EQ(bytes.substr(8, 4), "WAVE") << name;
        }
    }
}

TEST(AssetFiles, AllAssetsStayUnderThreeMegabytes) {
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assetsDir)) {
        if (entry.is_regular_file())
            total += entry.file_size();
    }
    EXPECT_LT(total, 3u * 1024 * 1024);
}

} // namespace
