/*
 * Runs small scenes through the scene manager, draws them offscreen and compares the pixels with
 * positions and colours worked out by hand or read from a scene dump. The fixture prepares GL, a
 * temporary asset folder holding one red picture, and a view, and clears them up afterwards. A
 * test builds its scene, ticks the manager where time has to pass, then calls render(), which
 * refills the pixels that redAt() and litBox() read. Before the first render() there is nothing
 * for those two to read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/base/Geometry.h"
#include "engine/core/SceneDump.h"
#include "engine/core/SceneManager.h"
#include "engine/core/View.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/services/Assets.h"
#include "engine/services/TextureCache.h"
#include "offscreen/OffscreenGL.h"

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// A frame of 320 x 480 pixels: one pixel per design unit, so boxes compare directly.
class DrawnSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!gl.init(320, 480, error)) {
            if (gl.failedForLackOfContext()) {
                GTEST_SKIP() << "no GL here: " << error;
            }
            FAIL() << error;
        }
        // A folder of its own: the tests of this file may run side by side.
        std::string pattern = ::testing::TempDir() + "/drawn-scene-XXXXXX";
        // mkdtemp fills in the name inside pattern itself. It is copied to folder only once that
        // has worked, because TearDown also runs after a skip or a failure here and must not
        // remove a folder that was not made.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        const std::vector<unsigned char> red(40 * 20 * 4, 255);
        // Opaque red: green and blue are zeroed, alpha stays 255. The tests look at the red
        // channel alone.
        std::vector<unsigned char> pixels = red;
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i + 1] = pixels[i + 2] = 0;
        }
        ASSERT_TRUE(
            stbi_write_png((folder + "/red.png").c_str(), 40, 20, 4, pixels.data(), 40 * 4));
        engine::Assets::getInstance().setRootFolder(folder);
        engine::Assets::getInstance().setSearchPaths({});
        engine::SceneManager& manager = engine::SceneManager::getInstance();
        manager.reset();
        manager.setContentScaleFactor(1);
        // The picture is drawn at the view's frame size, as every host draws it.
        engine::View* view = engine::View::create("test");
        ASSERT_NE(view, nullptr);
        view->setFrameSize({320, 480});
        manager.setView(view);
    }

    void TearDown() override {
        // The scene manager and the texture cache outlive a test, so they are emptied here, while
        // the OffscreenGL member still exists.
        engine::SceneManager::getInstance().reset();
        engine::TextureCache::getInstance().removeAllTextures();
        if (!folder.empty()) {
            std::system(("rm -rf '" + folder + "'").c_str());
        }
    }

    // The opaque black layer keeps the background's red at zero, so what litBox() finds comes from
    // the nodes a test adds above it.
    engine::Scene* runBlackScene() {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::ColorLayer::create({0, 0, 0, 255}));
        engine::SceneManager::getInstance().runWithScene(scene);
        return scene;
    }

    void render() {
        gl.renderRunningScene();
        pixels = gl.readPixels();
    }

    // The red channel at a design point (y up).
    int redAt(int x, int y) const {
        // Rows are stored from the top: the point (130, 175) lies in row 304, at byte (304 * 320 +
        // 130) * 4.
        return pixels[(static_cast<std::size_t>(479 - y) * 320 + x) * 4];
    }

    // The smallest rectangle (design units) holding every pixel brighter than black.
    engine::Rect litBox() const {
        int minX = 320, minY = 480, maxX = -1, maxY = -1;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (redAt(x, y) > 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        // The largest indices belong to the box, hence the + 1: columns 130 to 189 are 60 wide.
        return {float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1)};
    }

    OffscreenGL gl;
    std::string folder;
    std::vector<std::uint8_t> pixels;
};

TEST_F(DrawnSceneTest, ASpriteIsDrawnWhereItsDumpBoxSays) {
    engine::Scene* scene = runBlackScene();
    engine::Node* parent = engine::Node::create();
    parent->setPosition(30, 40);
    scene->addChild(parent, 1);
    engine::Sprite* sprite = engine::Sprite::create("red.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(100, 150);
    sprite->setScale(1.5f);
    // The anchor, the middle of the left edge, lands at (130, 190). Scaled, the picture is 60 x
    // 30, so its box starts at y 190 - 15 = 175.
    sprite->setAnchorPoint({0, 0.5f});
    parent->addChild(sprite);
    render();

    const std::string dump = engine::SceneDump::dumpNode(*sprite);
    float x = 0, y = 0, w = 0, h = 0;
    const auto at = dump.find("\"box\":[");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(dump.c_str() + at, "\"box\":[%f,%f,%f,%f]", &x, &y, &w, &h), 4);
    EXPECT_FLOAT_EQ(x, 130);
    EXPECT_FLOAT_EQ(y, 175);
    const engine::Rect drawn = litBox();
    EXPECT_NEAR(drawn.origin.x, x, 1);
    EXPECT_NEAR(drawn.origin.y, y, 1);
    EXPECT_NEAR(drawn.size.width, w, 1);
    EXPECT_NEAR(drawn.size.height, h, 1);
}

TEST_F(DrawnSceneTest, ParticlesDrawInsideTheirSpread) {
    engine::Scene* scene = runBlackScene();
    engine::ParticleSystem* particles = engine::ParticleSystem::create(30);
    ASSERT_NE(particles, nullptr);
    particles->setPosition(160, 240);
    particles->setPositionVariance({20, 20});
    particles->setLife(5);
    particles->setEmissionRate(30);
    particles->setStartSize(8);
    particles->setEndSize(8);
    particles->setSpeed(0);
    particles->setStartColor({1, 0, 0, 1});
    particles->setEndColor({1, 0, 0, 1});
    particles->setBlendAdditive(true);
    scene->addChild(particles, 1);
    // Sixty ticks are one second: time for about 30 particles, and too short for any to reach the
    // end of its 5 second life.
    for (int i = 0; i < 60; ++i) {
        engine::SceneManager::getInstance().tick(FRAME);
    }
    ASSERT_GT(particles->getParticleCount(), 0);
    render();
    const engine::Rect lit = litBox();
    // Must come before the bounds, which mean nothing for the negative box of a dark frame.
    ASSERT_GE(lit.size.width, 1) << "no particle drawn";
    // 20 is the position variance; 5 is half the particle size plus one pixel for rounding.
    EXPECT_GE(lit.getMinX(), 160 - 20 - 5);
    EXPECT_LE(lit.getMaxX(), 160 + 20 + 5);
    EXPECT_GE(lit.getMinY(), 240 - 20 - 5);
    EXPECT_LE(lit.getMaxY(), 240 + 20 + 5);
}

TEST_F(DrawnSceneTest, AFadeDarkensThroughItsColourAndComesBack) {
    engine::SceneManager& manager = engine::SceneManager::getInstance();
    engine::Scene* first = engine::Scene::create();
    first->addChild(engine::ColorLayer::create({255, 0, 0, 255}));
    manager.runWithScene(first);
    engine::Scene* second = engine::Scene::create();
    second->addChild(engine::ColorLayer::create({255, 0, 0, 255}));
    manager.replaceScene(engine::TransitionFade::create(1.0f, second, {0, 0, 0}));
    std::vector<int> reds;
    // Each round draws first and then ticks a quarter of a second, so reds[2] is taken at 0.5 s
    // and reds[5] at 1.25 s, past the end of the fade. Both scenes are the same red, so a darker
    // reading can come only from the fade.
    for (int quarter = 0; quarter <= 5; ++quarter) {
        render();
        reds.push_back(redAt(160, 240));
        for (int i = 0; i < 15; ++i) {
            manager.tick(FRAME);
        }
    }
    EXPECT_GT(reds[0], 240) << "before the fade";
    EXPECT_LT(reds[2], 40) << "at half time the screen is nearly black";
    EXPECT_GT(reds[1], reds[2]);
    EXPECT_LT(reds[2], reds[3]);
    EXPECT_GT(reds[5], 240) << "after the fade";
}

} // namespace
