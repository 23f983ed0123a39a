/*
 * Checks a view by itself, without a scene manager: which frame sizes it accepts, and how it
 * converts points between frame pixels and design units in both directions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/View.h"

using namespace engine;

namespace {

TEST(ViewTest, RefusesFrameSizesThatAreNotPositiveAndKeepsThePreviousOne) {
    std::vector<std::string> lines;
    // The sink refers to the local vector, so the previous sink must be back before the test
    // returns.
    LogSink previous =
        setLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    View* view = View::create("test");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->setFrameSize({480, 720}));
    // Zero and negative values are tried on each axis alone, so checking only one of them would
    // not pass.
    const Size refused[] = {{0, 720}, {480, 0}, {-1, 720}, {480, -720}, {0, 0}};
    for (Size size : refused) {
        lines.clear();
        EXPECT_FALSE(view->setFrameSize(size));
        EXPECT_EQ(view->getFrameSize(), (Size{480, 720}));
        EXPECT_EQ(lines.size(), 1u) << "one log line for " << size.width << "x" << size.height;
    }
    setLogSink(previous);
    AutoreleasePool::getInstance().clear();
}

TEST(ViewTest, StretchToFillScalesEachAxisOnItsOwn) {
    View* view = View::create("test");
    ASSERT_NE(view, nullptr);
    view->setFrameSize({1000, 1000});
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::StretchToFill);
    // Pixels have their origin at the top left, design units at the bottom left.
    const struct {
        Vec2 pixel;
        Vec2 design;
    } cases[] = {{{0, 0}, {0, 480}}, {{1000, 1000}, {320, 0}}, {{500, 250}, {160, 360}}};
    // For pixel {500, 250}: 500 * 320 / 1000 = 160 and (1000 - 250) * 480 / 1000 = 360. Converting
    // back must give the same pixel.
    for (const auto& c : cases) {
        const Vec2 converted = view->frameToDesign(c.pixel);
        EXPECT_NEAR(converted.x, c.design.x, 1e-3) << c.pixel.x << "," << c.pixel.y;
        EXPECT_NEAR(converted.y, c.design.y, 1e-3) << c.pixel.x << "," << c.pixel.y;
        const Vec2 back = view->designToFrame(c.design);
        EXPECT_NEAR(back.x, c.pixel.x, 1e-3);
        EXPECT_NEAR(back.y, c.pixel.y, 1e-3);
    }
    AutoreleasePool::getInstance().clear();
}

} // namespace
