/*
 * Checks that a window's size and full-screen flag survive being written as text, scaled to a
 * display and kept in a file. Parsing and loading fill the state passed in and report failure
 * through their return value. The tests need no window, and only the last one touches the disk, in
 * a temporary folder that it removes at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "desktop/WindowState.h"

namespace {

TEST(WindowStateTest, RoundTripsAndRefusesWhatIsNotAWindow) {
    const WindowState kept{640, 960, true};
    WindowState read;
    ASSERT_TRUE(WindowState::parse(kept.format(), read));
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 960);
    EXPECT_TRUE(read.fullScreen);

    const char* refused[] = {
        "",
        "width=640\nheight=960\n",               // a key missing
        "width=640\nheight=960\nfullscreen=2\n", // not a flag
        "width=99\nheight=960\nfullscreen=0\n",  // too small to play in
        "width=640\nheight=99999\nfullscreen=0\n",
        "width=-640\nheight=960\nfullscreen=0\n",
        "width=64O\nheight=960\nfullscreen=0\n",
        "width=640\nheight=960\nfullscreen=0\ngarbage\n",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // Starts from values that no text in the list contains, so a width still at 1 shows that
        // the refused text did not reach it.
        WindowState state{1, 2, true};
        EXPECT_FALSE(WindowState::parse(text, state));
        EXPECT_EQ(state.width, 1) << "left as it was";
    }
}

// The size is scaled by the smaller of the two display ratios and never enlarged: 1000 x 1500 on
// 1920 x 1080 gives 1.92 and 0.72, so 720 x 1080. The full-screen flag comes through unchanged.
TEST(WindowStateTest, ALargerSizeIsShrunkToTheDisplayKeepingItsShape) {
    const struct {
        int width, height, displayWidth, displayHeight, fittedWidth, fittedHeight;
    } cases[] = {
        {480, 720, 1920, 1080, 480, 720},    // fits: unchanged
        {1000, 1500, 1920, 1080, 720, 1080}, // too tall
        {3000, 1000, 1500, 1080, 1500, 500}, // too wide
        {4000, 6000, 1024, 768, 512, 768},   // both
        {480, 720, 480, 720, 480, 720},      // exactly the display
        {480, 720, 0, 0, 480, 720},          // no display known
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " on " +
                     std::to_string(c.displayWidth) + "x" + std::to_string(c.displayHeight));
        const WindowState fitted =
            WindowState{c.width, c.height, true}.fittedInto(c.displayWidth, c.displayHeight);
        EXPECT_EQ(fitted.width, c.fittedWidth);
        EXPECT_EQ(fitted.height, c.fittedHeight);
        EXPECT_TRUE(fitted.fullScreen);
    }
}

TEST(WindowStateTest, KeptInAFileOfItsOwnInTheDataFolder) {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/reken-window-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    WindowState state;
    EXPECT_FALSE(WindowState::load(dir, state)) << "nothing remembered yet";
    std::string error;
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    ASSERT_TRUE((WindowState{500, 750, false}.save(dir, error))) << error;
    ASSERT_TRUE(WindowState::load(dir, state));
    EXPECT_EQ(state.width, 500);
    EXPECT_EQ(state.height, 750);
    EXPECT_FALSE(state.fullScreen);
    // The temporary stream closes at the end of the statement, so the text is on disk before load
    // reads it.
    std::ofstream(dir + "/" + WindowState::FILE_NAME) << "width=500\n";
    EXPECT_FALSE(WindowState::load(dir, state)) << "a broken file is no state";
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

} // namespace
