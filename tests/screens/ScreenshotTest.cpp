/*
 * Runs the headless program once for the whole suite, lets it write its screens as PNG files into
 * a new temporary folder, and compares six of them with reference pictures. The suite's setup
 * leaves the folder and the program's status in static members, which every picture's test reads
 * first. Two limits decide: the mean difference per colour channel, and the share of pixels that
 * clearly changed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/services/Image.h"

namespace {

// Software GL is deterministic here, but another Mesa may round a few edges differently.
constexpr double MAX_MEAN_DIFFERENCE = 1.5;
// In a picture of 320 x 480, or 153600 pixels, 1535 changed pixels pass and 1536 fail.
constexpr double MAX_SHARE_OF_CHANGED_PIXELS = 0.01;
constexpr int CHANGED_PIXEL_THRESHOLD = 24;

bool readImage(const std::string& path, engine::Image& image) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Copying through rdbuf() leaves the state of `in` alone: the end of the file sets no flag, so
    // good() still tells whether the file opened.
    return in.good() && engine::Image::decodePng(bytes.str(), image);
}

class ScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp() writes the folder's name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/reken-shots-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        const std::string command = std::string(REKEN_HEADLESS_BINARY) +
                                    " --frame 320x480 --screenshots " + folder + " > " + folder +
                                    "/out.txt 2>&1";
        status = std::system(command.c_str());
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + folder + "'").c_str()); }

    static std::string folder;
    static int status;
};

std::string ScreenshotTest::folder;
// Stays -1 if no folder could be made, so that the tests fail instead of comparing nothing.
int ScreenshotTest::status = -1;

class ScreenTest : public ScreenshotTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ScreenTest, MatchesTheCommittedPicture) {
    ASSERT_EQ(status, 0) << "the headless host failed; see " << folder << "/out.txt";
    const std::string name = std::string(GetParam()) + ".png";
    engine::Image shot;
    engine::Image reference;
    ASSERT_TRUE(readImage(folder + "/" + name, shot)) << name << " was not written";
    ASSERT_TRUE(readImage(std::string(REKEN_REFERENCE_SCREENSHOTS) + "/" + name, reference));
    ASSERT_EQ(shot.width, reference.width);
    ASSERT_EQ(shot.height, reference.height);
    double total = 0;
    std::size_t changed = 0;
    // Four bytes a pixel, of which alpha is not compared. The equal sizes checked above let one
    // index serve both pictures.
    for (std::size_t i = 0; i < shot.rgba.size(); i += 4) {
        int largest = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int difference = std::abs(int(shot.rgba[i + c]) - int(reference.rgba[i + c]));
            total += difference;
            largest = std::max(largest, difference);
        }
        // One channel is enough: differences of 3, 25 and 0 count as one changed pixel, 24 in all
        // three as none.
        changed += largest > CHANGED_PIXEL_THRESHOLD ? 1 : 0;
    }
    const double pixels = static_cast<double>(shot.rgba.size() / 4);
    EXPECT_LT(total / (pixels * 3), MAX_MEAN_DIFFERENCE) << name;
    EXPECT_LT(static_cast<double>(changed) / pixels, MAX_SHARE_OF_CHANGED_PIXELS) << name;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTest,
                         ::testing::Values("title", "level-selection", "play-buttons",
                                           "play-keypad", "completion", "results"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores here, so
                             // "play-keypad" becomes "play_keypad"; the file name keeps its
                             // hyphen.
                             std::string name = info.param;
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

} // namespace
