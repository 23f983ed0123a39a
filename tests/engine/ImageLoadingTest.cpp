/*
 * Checks how image files become sprites and shared textures: finding the file through search
 * paths, decoding it on demand or ahead on workers, and caching the result. The fixture points the
 * process-wide Assets at the test images, captures the log and puts the shared objects back
 * afterwards. Whether a prefetch was used is seen from the cache's count of decodes on demand,
 * compared with its value before. A recording decoder stands in for the worker pool where only the
 * moment of starting matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/services/Assets.h"
#include "engine/services/Image.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"
#include "engine/services/WorkerPoolDecoder.h"

using namespace engine;

namespace {

// Assets, the cache and the scene manager are shared by the whole process, so a folder, scale
// factor or texture left behind would change the result of later tests.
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
        // Restored last, so lines logged while the shared objects are cleaned up still go to
        // `lines`, which lives until the fixture is destroyed.
        setLogSink(std::move(previousSink));
    }

    LogSink previousSink;
    std::vector<std::string> lines;
};

// Two sprites from one name must point to the same texture, with a single entry in the cache.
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
    // Four bytes per pixel, red first and alpha last: 40 x 20 x 4 = 3200. Index 0 is the first
    // pixel's red and index 3 its alpha.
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
    // Both sprites use the same file, so only the factor can explain the difference: 40 x 20
    // pixels give 20 x 10 at factor 2 and 40 x 20 at factor 1.
    SceneManager::getInstance().setContentScaleFactor(1);
    Sprite* full = Sprite::create("sprite.png");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getContentSize(), Size(40, 20));
}

// One name leads to two files here. The cache has to tell textures apart by the file found,
// because keyed on "pic.png" the second sprite would get the large texture. 40 pixels over 2 and
// 20 over 1 both come to a width of 20.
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

// Takes a file name as parameter and adds it to the image fixture, so each bad name runs as a test
// of its own.
class BadImageTest : public ImageLoadingTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadImageTest, GivesNoSpriteWithOneLineNamingTheFile) {
    const std::string name = GetParam();
    EXPECT_EQ(Sprite::create(name), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
    // A failed load must not leave an entry in the cache.
    EXPECT_EQ(TextureCache::getInstance().size(), 0u);
    // Nor may a half-made sprite stay behind in the autorelease pool.
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

// Mixes files that are absent or cannot be decoded with names that are not plain file names.
// hd/pic.png does exist, as the search path test shows, so it has to be refused for its folder
// part.
INSTANTIATE_TEST_SUITE_P(Files, BadImageTest,
                         ::testing::Values("missing.png", "empty.png", "truncated.png",
                                           "garbage.png", "png-empty-first-idat.png",
                                           "../fixtures/sprite.png", "hd/pic.png", "hd\\pic.png",
                                           "..", ""));

} // namespace

// Decoding ahead changes when an image is decoded, never what addImage gives or says.
TEST_F(ImageLoadingTest, APrefetchedImageIsTheSameTextureWithNoDecodeOnDemand) {
    TextureCache& cache = TextureCache::getInstance();
    // The repeated name checks that asking twice for one file does no harm.
    cache.prefetch({"sprite.png", "test.png", "sprite.png"});
    // The counter belongs to the shared cache and may not start at zero, so the tests compare it
    // with its value before the step.
    const std::size_t onDemand = cache.getDecodedOnDemandCount();
    Texture* texture = cache.addImage("sprite.png");
    ASSERT_NE(texture, nullptr);
    // addImage comes right after the prefetch, so it has to use that decode even if the worker is
    // still busy, instead of starting its own.
    EXPECT_EQ(cache.getDecodedOnDemandCount(), onDemand);
    EXPECT_EQ(texture->getPixelsWide(), 40);
    ASSERT_EQ(texture->getImage().rgba.size(), 40u * 20u * 4u);
    EXPECT_EQ(texture->getImage().rgba[0], 200);
    // Asked again, cached or prefetched: still the one texture.
    cache.prefetch({"sprite.png"});
    EXPECT_EQ(cache.addImage("sprite.png"), texture);
    EXPECT_EQ(cache.getDecodedOnDemandCount(), onDemand);
    EXPECT_TRUE(lines.empty());
}

// A texture holds its pixels as they are drawn (colours times alpha), whichever way they were
// decoded: ahead on a worker, on demand, or read again after they were let go.
TEST_F(ImageLoadingTest, TexturePixelsArePremultipliedHoweverTheyWereDecoded) {
    // Four RGBA pixels in which no colour exceeds its alpha. For the first, a plain red of 200 at
    // alpha 128 would give 200 x 128 / 255, about 100. Alpha 0 gives all zeros, and alpha 255
    // leaves the colours as they are.
    const std::vector<std::uint8_t> drawn{100, 50, 25, 128, 0,  0, 0, 0,
                                          10,  20, 30, 255, 64, 0, 0, 64};
    TextureCache& cache = TextureCache::getInstance();
    const std::size_t onDemand = cache.getDecodedOnDemandCount();
    cache.prefetch({"translucent.png"});
    Texture* ahead = cache.addImage("translucent.png");
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(cache.getDecodedOnDemandCount(), onDemand) << "decoded ahead";
    EXPECT_EQ(ahead->getImage().rgba, drawn);

    // Drops the texture made from the prefetch, so the next request has to decode for itself.
    cache.removeAllTextures();
    Texture* later = cache.addImage("translucent.png");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(cache.getDecodedOnDemandCount(), onDemand + 1) << "decoded on demand";
    EXPECT_EQ(later->getImage().rgba, drawn);
    // The third way: with the pixels gone, getImage has to read the file again and multiply by
    // alpha once more.
    later->releasePixels();
    EXPECT_EQ(later->getImage().rgba, drawn);
    EXPECT_TRUE(later->getImage().premultiplied);
    EXPECT_TRUE(lines.empty());
}

// Records which files it was asked to start, and decodes nothing.
class RecordingDecoder : public AheadDecoder {
public:
    explicit RecordingDecoder(std::vector<std::string>& started) : started(started) {}
    bool start(const std::string& path) override {
        // Only notes the path and claims success. isStarted and take then answer false, so no
        // image ever comes from this decoder.
        started.push_back(path);
        return true;
    }
    bool isStarted(const std::string&) const override { return false; }
    bool take(const std::string&, Image&) override { return false; }
    void clear() override {}

private:
    // A reference to the test's own list, because the cache owns the decoder; the list has to
    // outlive it.
    std::vector<std::string>& started;
};

// Decodes for later screens wait until the frame being made (a launch's first) is drawn.
TEST_F(ImageLoadingTest, APrefetchAfterTheFrameStartsOnceThatFrameIsDone) {
    TextureCache& cache = TextureCache::getInstance();
    SceneManager& manager = SceneManager::getInstance();
    std::vector<std::string> started;
    cache.setAheadDecoder(std::make_unique<RecordingDecoder>(started));
    cache.prefetchAfterFrame({"sprite.png"});
    cache.prefetch({"test.png"});
    ASSERT_EQ(started.size(), 1u) << "a plain prefetch starts at once";
    manager.tick(1.0f / 60);
    EXPECT_EQ(started.size(), 1u) << "the frame being made when it was asked for";
    // Asked for one frame later than sprite.png, so it must also start one tick later: the ticks
    // leave 1, 2 and 3 started files.
    cache.prefetchAfterFrame({"empty.png"});
    manager.tick(1.0f / 60);
    ASSERT_EQ(started.size(), 2u);
    // The decoder receives a path, so the test looks for the name inside it.
    EXPECT_NE(started[1].find("sprite.png"), std::string::npos);
    manager.tick(1.0f / 60);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_NE(started[2].find("empty.png"), std::string::npos);
    // The shared cache outlives `started`, so the recording decoder has to be replaced before this
    // test returns.
    cache.setAheadDecoder(std::make_unique<WorkerPoolDecoder>());
}

TEST_F(ImageLoadingTest, PrefetchingBadFilesSaysNothingAndAddImageSaysWhatItAlwaysSaid) {
    TextureCache& cache = TextureCache::getInstance();
    // A prefetch is only a hint, so its failures stay silent. The error is logged once, when
    // somebody really asks for the image.
    cache.prefetch({"garbage.png", "empty.png", "absent.png", "../sprite.png"});
    EXPECT_TRUE(lines.empty());
    for (const char* name : {"garbage.png", "empty.png", "absent.png", "../sprite.png"}) {
        SCOPED_TRACE(name);
        lines.clear();
        EXPECT_EQ(cache.addImage(name), nullptr);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
    }
}

TEST_F(ImageLoadingTest, ClearingTheCacheDropsDecodesUnderWay) {
    TextureCache& cache = TextureCache::getInstance();
    cache.prefetch({"sprite.png", "test.png"});
    // Has to forget the decodes ahead as well as the textures; the count one higher below shows
    // that the earlier result was not used.
    cache.removeAllTextures();
    const std::size_t onDemand = cache.getDecodedOnDemandCount();
    ASSERT_NE(cache.addImage("sprite.png"), nullptr);
    EXPECT_EQ(cache.getDecodedOnDemandCount(), onDemand + 1);
}

// Once a renderer holds the pixels they may go; whoever asks again gets them from the file.
TEST_F(ImageLoadingTest, PixelsLetGoAreReadAgainFromTheFile) {
    Texture* texture = TextureCache::getInstance().addImage("sprite.png");
    ASSERT_NE(texture, nullptr);
    // A copy, because releasePixels lets go of the buffer it came from.
    const std::vector<std::uint8_t> pixels = texture->getImage().rgba;
    texture->releasePixels();
    EXPECT_FALSE(texture->hasPixelsInMemory());
    // The size is still known without the pixels.
    EXPECT_EQ(texture->getPixelsWide(), 40);
    EXPECT_EQ(texture->getPixelsHigh(), 20);
    EXPECT_EQ(texture->getImage().rgba, pixels);
    EXPECT_TRUE(lines.empty());

    // Pixels made in memory have no file to come back from: they stay.
    Image made;
    made.width = made.height = 1;
    made.rgba = {1, 2, 3, 4};
    Texture* inMemory = Texture::create("made", std::move(made));
    ASSERT_NE(inMemory, nullptr);
    // Must have no effect here: the name "made" leads to no file, so dropping these bytes would
    // lose them for good.
    inMemory->releasePixels();
    EXPECT_EQ(inMemory->getImage().rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

// Names are looked for on disk once per set of folders.
TEST_F(ImageLoadingTest, AFoundNameIsKeptUntilTheFoldersChange) {
    const std::string folder = ::testing::TempDir() + "assets-lookup";
    std::filesystem::create_directories(folder + "/hd");
    const std::string file = folder + "/hd/once.png";
    // Overwriting allows for a file left in the temporary folder by a run that was cut short.
    std::filesystem::copy_file(std::string(TEST_FIXTURES_DIR) + "/sprite.png", file,
                               std::filesystem::copy_options::overwrite_existing);
    Assets& assets = Assets::getInstance();
    assets.setRootFolder(folder);
    assets.setSearchPaths({"hd"});
    EXPECT_EQ(assets.fullPathForName("once.png"), file);
    // With the file gone, an unchanged answer can only come from the remembered lookup.
    std::filesystem::remove(file);
    EXPECT_EQ(assets.fullPathForName("once.png"), file) << "no second look on disk";
    // "hd" is still among the folders, so the empty result below shows that the remembered path
    // was dropped and the disk was asked again.
    assets.setSearchPaths({"sd", "hd"});
    EXPECT_EQ(assets.fullPathForName("once.png"), "") << "new folders, a new look";
    EXPECT_EQ(assets.fullPathForName("../once.png"), "");
    std::filesystem::remove_all(folder);
}
