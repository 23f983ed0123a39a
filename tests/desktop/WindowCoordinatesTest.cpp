#include <gtest/gtest.h>

#include <string>

#include "desktop/WindowCoordinates.h"

namespace {

using Viewport = WindowCoordinates::Viewport;

// The largest 2:3 frame, centred, with bands beside or above and below it.
TEST(WindowCoordinatesTest, TheFrameIsTheLargestCentredRectangleOfTheGamesShape) {
    struct Case {
        float width, height;
        Viewport expected;
    };
    const Case cases[] = {
        {480, 720, {0, 0, 480, 720}},    // the game's own shape: no bands
        {1280, 800, {373, 0, 533, 800}}, // full screen on a landscape display
        {900, 500, {283, 0, 333, 500}},  // wide
        {800, 800, {133, 0, 533, 800}},  // square
        {480, 1000, {0, 140, 480, 720}}, // taller than the game: bands above and below
        {161, 240, {0, 0, 160, 240}},    // an odd pixel goes to the right-hand band
        {0, 0, {0, 0, 0, 0}},            // a minimised window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(WindowCoordinates::viewportFor({c.width, c.height}, {320, 480}), c.expected);
    }
}

// 1280 x 800 full screen: the frame is 533 x 800 from x = 373.
TEST(WindowCoordinatesTest, APressOnABandPressesNothingAndOneInTheFrameLandsInIt) {
    WindowCoordinates coordinates;
    coordinates.setShape({320, 480});
    coordinates.setWindowSize({1280, 800});
    coordinates.setDrawableSize({1280, 800});
    EXPECT_EQ(coordinates.getFrameSize(), (engine::Size{533, 800}));
    for (float x : {0.0f, 200.0f, 372.5f, 906.0f, 1000.0f, 1279.0f}) {
        SCOPED_TRACE(x);
        EXPECT_FALSE(coordinates.pressToFrame(x, 400).has_value());
        EXPECT_FALSE(coordinates.pressFractionToFrame(x / 1280, 0.5f).has_value());
    }
    const auto left = coordinates.pressToFrame(373, 0);
    ASSERT_TRUE(left.has_value());
    EXPECT_FLOAT_EQ(left->x, 0);
    EXPECT_FLOAT_EQ(left->y, 0);
    const auto right = coordinates.pressToFrame(905, 799);
    ASSERT_TRUE(right.has_value());
    EXPECT_FLOAT_EQ(right->x, 532);
    EXPECT_FLOAT_EQ(right->y, 799);
    const auto finger = coordinates.pressFractionToFrame(0.5f, 0.25f);
    ASSERT_TRUE(finger.has_value());
    EXPECT_FLOAT_EQ(finger->x, 640 - 373);
    EXPECT_FLOAT_EQ(finger->y, 200);
    // A touch pressed in the frame is followed onto the band, off the frame's edge.
    EXPECT_FLOAT_EQ(coordinates.toFrame(100, 400).x, 100 - 373);
    EXPECT_FLOAT_EQ(coordinates.fractionToFrame(1, 0).x, 1280 - 373);
}

// A click made in a 480 x 720 window whose release comes out of the queue after the window was
// resized: converted with the sizes of its own time it still lands on the press.
TEST(WindowCoordinatesTest, AnEventIsConvertedWithTheSizesItWasMadeUnder) {
    WindowCoordinates coordinates;
    coordinates.setWindowSize({480, 720});
    coordinates.setDrawableSize({960, 1440}); // a high-density screen: two pixels a point
    const engine::Vec2 press = coordinates.toFrame(240, 480);
    EXPECT_FLOAT_EQ(press.x, 480);
    EXPECT_FLOAT_EQ(press.y, 960);

    // The window is 900 x 600 by now, but its resize event has not been handled yet.
    const engine::Vec2 release = coordinates.toFrame(240, 480);
    EXPECT_FLOAT_EQ(release.x, press.x);
    EXPECT_FLOAT_EQ(release.y, press.y);

    // 900 x 600 points, 1800 x 1200 pixels: the frame is 800 x 1200 from x = 500.
    coordinates.setWindowSize({900, 600});
    coordinates.setDrawableSize({1800, 1200});
    const engine::Vec2 after = coordinates.toFrame(450, 300);
    EXPECT_FLOAT_EQ(after.x, 400);
    EXPECT_FLOAT_EQ(after.y, 600);
    const engine::Vec2 finger = coordinates.fractionToFrame(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(finger.x, 400);
    EXPECT_FLOAT_EQ(finger.y, 600);
    EXPECT_FALSE(coordinates.pressToFrame(240, 300).has_value()) << "the left band, in points";
}

TEST(WindowCoordinatesTest, NoWindowSizeYetLeavesPointsAsTheyAre) {
    const engine::Vec2 point = WindowCoordinates().toFrame(12, 34);
    EXPECT_FLOAT_EQ(point.x, 12);
    EXPECT_FLOAT_EQ(point.y, 34);
}

} // namespace
