#include <gtest/gtest.h>

#include "desktop/WindowCoordinates.h"

namespace {

// A click made in a 480 x 720 window whose release comes out of the queue after the window was
// resized: converted with the sizes of its own time it still lands on the press.
TEST(WindowCoordinatesTest, AnEventIsConvertedWithTheSizesItWasMadeUnder) {
    WindowCoordinates coordinates;
    coordinates.setWindowSize({480, 720});
    coordinates.setFrameSize({960, 1440}); // a high-density screen: two pixels a point
    const engine::Vec2 press = coordinates.toFrame(240, 480);
    EXPECT_FLOAT_EQ(press.x, 480);
    EXPECT_FLOAT_EQ(press.y, 960);

    // The window is 900 x 600 by now, but its resize event has not been handled yet.
    const engine::Vec2 release = coordinates.toFrame(240, 480);
    EXPECT_FLOAT_EQ(release.x, press.x);
    EXPECT_FLOAT_EQ(release.y, press.y);

    coordinates.setWindowSize({900, 600});
    coordinates.setFrameSize({1800, 1200});
    const engine::Vec2 after = coordinates.toFrame(450, 300);
    EXPECT_FLOAT_EQ(after.x, 900);
    EXPECT_FLOAT_EQ(after.y, 600);
    const engine::Vec2 finger = coordinates.fractionToFrame(0.25f, 0.5f);
    EXPECT_FLOAT_EQ(finger.x, 450);
    EXPECT_FLOAT_EQ(finger.y, 600);
}

TEST(WindowCoordinatesTest, NoWindowSizeYetLeavesPointsAsTheyAre) {
    const engine::Vec2 point = WindowCoordinates().toFrame(12, 34);
    EXPECT_FLOAT_EQ(point.x, 12);
    EXPECT_FLOAT_EQ(point.y, 34);
}

} // namespace
