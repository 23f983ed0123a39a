#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/services/Assets.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"

using namespace engine;

namespace {

class ImageLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousSink = setLogSink(
            [this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
        Assets::getInstance().setRootFolder(TEST_FIXTURES_DIR);
        Assets::getInstance().setSearchPaths({});
    }
    void TearDown() override {
        SceneManager::getInstance().reset();
        TextureCache::getInstance().removeAllTextures();
        Assets::getInstance().setRootFolder(".");
        Assets::getInstance().setSearchPaths({});
        setLogSink(std::move(previousSink));
    }

    LogSink previousSink;
    std::vector<std::string> lines;
};

TEST_F(ImageLoadingTest, DecodesAPngOnceAndSharesItsTexture) {
    Sprite* first = Sprite::create("sprite.png");
    Sprite* second = Sprite::create("sprite.png");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getTexture(), second->getTexture());
    EXPECT_EQ(TextureCache::getInstance().size(), 1u);
    const Texture* texture = first->getTexture();
    EXPECT_EQ(texture->getPixelsWide(), 40);
    EXPECT_EQ(texture->getPixelsHigh(), 20);
    ASSERT_EQ(texture->getImage().rgba.size(), 40u * 20u * 4u);
    // The fixture is filled with (200, 30, 30, 255).
    EXPECT_EQ(texture->getImage().rgba[0], 200);
    EXPECT_EQ(texture->getImage().rgba[3], 255);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ImageLoadingTest, ContentSizeIsPixelsOverTheContentScaleFactor) {
    SceneManager::getInstance().setContentScaleFactor(2);
    Sprite* halved = Sprite::create("sprite.png");
    ASSERT_NE(halved, nullptr);
    EXPECT_EQ(halved->getContentSize(), Size(20, 10));
    SceneManager::getInstance().setContentScaleFactor(1);
    Sprite* full = Sprite::create("sprite.png");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getContentSize(), Size(40, 20));
}

TEST_F(ImageLoadingTest, SearchPathsPickTheFolderAndEachFileIsItsOwnTexture) {
    Assets::getInstance().setSearchPaths({"hd"});
    SceneManager::getInstance().setContentScaleFactor(2);
    Sprite* large = Sprite::create("pic.png");
    Assets::getInstance().setSearchPaths({"sd"});
    SceneManager::getInstance().setContentScaleFactor(1);
    Sprite* small = Sprite::create("pic.png");
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(large->getTexture(), small->getTexture());
    EXPECT_EQ(large->getTexture()->getPixelsWide(), 40);
    EXPECT_EQ(small->getTexture()->getPixelsWide(), 20);
    // Both show the same size on screen.
    EXPECT_EQ(large->getContentSize(), Size(20, 10));
    EXPECT_EQ(small->getContentSize(), Size(20, 10));
}

class BadImageTest : public ImageLoadingTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadImageTest, GivesNoSpriteWithOneLineNamingTheFile) {
    const std::string name = GetParam();
    EXPECT_EQ(Sprite::create(name), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
    EXPECT_EQ(TextureCache::getInstance().size(), 0u);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, BadImageTest,
                         ::testing::Values("missing.png", "empty.png", "truncated.png",
                                           "garbage.png", "png-empty-first-idat.png",
                                           "../fixtures/sprite.png", "hd/pic.png", "hd\\pic.png",
                                           "..", ""));

} // namespace
