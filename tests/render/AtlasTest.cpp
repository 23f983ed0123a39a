// The renderer's texture atlas and its dropping of quads out of sight, drawn through offscreen GL
// at one frame pixel per design unit.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/DrawList.h"
#include "engine/render/GLRenderer.h"
#include "engine/services/Assets.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"
#include "host/PngWriter.h"
#include "offscreen/OffscreenGL.h"

namespace {

using engine::BlendMode;
using engine::Color4B;
using engine::DrawList;
using engine::DrawQuad;
using engine::GLRenderer;
using engine::Rect;
using engine::Texture;

constexpr int WIDTH = 320;
constexpr int HEIGHT = 480;
constexpr engine::Size DESIGN{WIDTH, HEIGHT};
constexpr int TOLERANCE = 6;
// A colour that must not show at all may still differ by the rounding of one filter step.
constexpr int NONE = 2;

const Color4B RED{255, 0, 0, 255};
const Color4B GREEN{0, 255, 0, 255};
const Color4B BLUE{0, 0, 255, 255};
const Color4B CLEAR_RED{255, 0, 0, 0}; // transparent, with colour values that must never show

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

::testing::AssertionResult near(Pixel actual, Pixel expected) {
    if (std::abs(actual.r - expected.r) <= TOLERANCE &&
        std::abs(actual.g - expected.g) <= TOLERANCE &&
        std::abs(actual.b - expected.b) <= TOLERANCE) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << actual.r << "," << actual.g << "," << actual.b << ") expected ("
           << expected.r << "," << expected.g << "," << expected.b << ")";
}

engine::Image imageOf(int width, int height, Color4B inner, Color4B border) {
    engine::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const Color4B c = edge ? border : inner;
            std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * width + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return image;
}

DrawQuad quadAt(const Rect& rect, const Texture* texture, BlendMode blend = BlendMode::Normal) {
    DrawQuad quad;
    quad.corners[0] = {rect.getMinX(), rect.getMinY()};
    quad.corners[1] = {rect.getMaxX(), rect.getMinY()};
    quad.corners[2] = {rect.getMinX(), rect.getMaxY()};
    quad.corners[3] = {rect.getMaxX(), rect.getMaxY()};
    quad.texture = texture;
    quad.blend = blend;
    return quad;
}

DrawQuad solidAt(const Rect& rect, Color4B color) {
    DrawQuad quad = quadAt(rect, nullptr);
    quad.color = color;
    return quad;
}

class AtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!gl.init(WIDTH, HEIGHT, error)) {
            if (gl.failedForLackOfContext()) {
                GTEST_SKIP() << "no GL here: " << error;
            }
            FAIL() << error;
        }
    }

    void TearDown() override {
        engine::TextureCache::getInstance().removeAllTextures();
        for (Texture* texture : made) {
            texture->release();
        }
        engine::AutoreleasePool::getInstance().clear(); // their creation's share
    }

    // A texture outside the cache, held by the test.
    Texture* make(int width, int height, Color4B inner, Color4B border) {
        Texture* texture = Texture::create("made", imageOf(width, height, inner, border));
        if (texture != nullptr) {
            texture->retain();
            made.push_back(texture);
        }
        return texture;
    }
    Texture* make(int width, int height, Color4B color) {
        return make(width, height, color, color);
    }

    void draw(const DrawList& list) {
        gl.render(list, DESIGN);
        pixels = gl.readPixels();
    }

    // The pixel whose centre is at design (x + 0.5, y + 0.5), y up.
    Pixel at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(HEIGHT - 1 - y) * WIDTH + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    const GLRenderer& renderer() { return gl.getRenderer(); }

    OffscreenGL gl;
    std::vector<std::uint8_t> pixels;
    std::vector<Texture*> made;
};

TEST_F(AtlasTest, ManySmallTexturesShareOneDrawCallAndEachShowsItsOwnPixels) {
    // 60 images of different sizes and colours, one on each cell of a grid.
    DrawList list;
    std::vector<Color4B> colors;
    for (int i = 0; i < 60; ++i) {
        const Color4B color{static_cast<std::uint8_t>(i * 4),
                            static_cast<std::uint8_t>(255 - i * 4),
                            static_cast<std::uint8_t>((i * 97) % 256), 255};
        colors.push_back(color);
        Texture* texture = make(4 + i % 7 * 9, 3 + i % 5 * 13, color);
        ASSERT_NE(texture, nullptr);
        list.add(quadAt({static_cast<float>(i % 6) * 50, static_cast<float>(i / 6) * 45, 40, 40},
                        texture));
    }
    draw(list);
    EXPECT_EQ(renderer().getDrawCallCount(), 1);
    EXPECT_EQ(renderer().getAtlasPageCount(), 1);
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(
            near(at(i % 6 * 50 + 20, i / 6 * 45 + 20), {colors[i].r, colors[i].g, colors[i].b}));
    }
    // A second frame draws the same: the textures are not uploaded again (their placements stay;
    // the page's texture may have been made whole meanwhile).
    const unsigned placement = made[59]->rendererHandle;
    draw(list);
    EXPECT_EQ(renderer().getDrawCallCount(), 1);
    EXPECT_EQ(made[59]->rendererHandle, placement);
    EXPECT_EQ(renderer().glTextureOf(*made[59]), renderer().glTextureOf(*made[0]));
    for (int i = 0; i < 60; i += 7) {
        EXPECT_TRUE(
            near(at(i % 6 * 50 + 20, i / 6 * 45 + 20), {colors[i].r, colors[i].g, colors[i].b}))
            << i;
    }
}

// Each image is drawn magnified 20 times over blue, packed between opaque red neighbours. The
// outermost frame pixels of a quad sample 3/8 of a texel beyond the image's edge: without the
// repeated edge they would take in the neighbour's red or the page's empty texels.
TEST_F(AtlasTest, ImageEdgesShowOnlyTheImageItself) {
    Texture* opaque = make(4, 4, GREEN);
    Texture* framed = make(4, 4, GREEN, CLEAR_RED); // opaque 2 x 2 middle, transparent border
    Texture* red[3] = {make(6, 4, RED), make(6, 4, RED), make(6, 4, RED)};
    ASSERT_TRUE(opaque && framed && red[0] && red[1] && red[2]);
    const Rect opaqueAt{40, 200, 80, 80}, framedAt{200, 200, 80, 80};
    DrawList list;
    list.add(solidAt({0, 0, 320, 480}, BLUE));
    // First use decides the packing: red, opaque, red, framed, red side by side in one row.
    list.add(quadAt({0, 440, 30, 20}, red[0]));
    list.add(quadAt(opaqueAt, opaque));
    list.add(quadAt({40, 440, 30, 20}, red[1]));
    list.add(quadAt(framedAt, framed));
    list.add(quadAt({80, 440, 30, 20}, red[2]));
    draw(list);
    ASSERT_EQ(renderer().glTextureOf(*opaque), renderer().glTextureOf(*red[1]));
    ASSERT_EQ(renderer().glTextureOf(*framed), renderer().glTextureOf(*red[2]));

    // The opaque image covers its quad to the last pixel, in its own colour.
    for (int y = 200; y < 280; ++y) {
        for (int x = 40; x < 120; ++x) {
            ASSERT_TRUE(near(at(x, y), {0, 255, 0})) << "at " << x << "," << y;
        }
    }
    EXPECT_TRUE(near(at(39, 240), {0, 0, 255}));
    EXPECT_TRUE(near(at(120, 240), {0, 0, 255}));
    // The framed one fades from its green middle to the blue below, with no red anywhere, and
    // its outer ring (beyond the border texels' centres) shows the blue alone.
    for (int y = 200; y < 280; ++y) {
        for (int x = 200; x < 280; ++x) {
            ASSERT_LE(at(x, y).r, NONE) << "at " << x << "," << y;
        }
    }
    for (int i = 200; i < 280; ++i) {
        EXPECT_TRUE(near(at(200, i), {0, 0, 255})) << i;
        EXPECT_TRUE(near(at(279, i), {0, 0, 255})) << i;
        EXPECT_TRUE(near(at(i, 200), {0, 0, 255})) << i;
        EXPECT_TRUE(near(at(i, 279), {0, 0, 255})) << i;
    }
    EXPECT_TRUE(near(at(240, 240), {0, 255, 0}));
    // Between the transparent and the opaque texel centres (20 pixels apart): the same linear
    // mix as with a texture of its own, an eighth, three eighths and five eighths green.
    EXPECT_TRUE(near(at(212, 240), {0, 32, 223}));
    EXPECT_TRUE(near(at(217, 240), {0, 96, 159}));
    EXPECT_TRUE(near(at(222, 240), {0, 159, 96}));
    EXPECT_TRUE(near(at(240, 262), {0, 96, 159}));
}

TEST_F(AtlasTest, LargeTexturesKeepTextureOfTheirOwnAndStillDraw) {
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        {"a background", 640, 960},              // within the side limit, too big a share of a page
        {"wider than the atlas takes", 1030, 8}, // over the side limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture* large = make(c.width, c.height, GREEN);
        Texture* small = make(8, 8, RED);
        ASSERT_TRUE(large && small);
        DrawList list;
        list.add(quadAt({0, 0, 320, 480}, large));
        list.add(quadAt({100, 100, 20, 20}, small));
        list.add(quadAt({200, 100, 20, 20}, small));
        draw(list);
        EXPECT_EQ(renderer().getDrawCallCount(), 2);
        EXPECT_NE(renderer().glTextureOf(*large), 0u);
        EXPECT_NE(renderer().glTextureOf(*large), renderer().glTextureOf(*small));
        EXPECT_TRUE(near(at(10, 10), {0, 255, 0}));
        EXPECT_TRUE(near(at(310, 470), {0, 255, 0}));
        EXPECT_TRUE(near(at(110, 110), {255, 0, 0}));
        EXPECT_TRUE(near(at(210, 110), {255, 0, 0}));
    }
}

TEST_F(AtlasTest, FullPageOpensAnother) {
    // Two of these fit side by side and four above each other: eight to a page.
    DrawList list;
    for (int i = 0; i < 9; ++i) {
        Texture* texture = make(1000, 500, {static_cast<std::uint8_t>(20 * i), 100, 200, 255});
        ASSERT_NE(texture, nullptr);
        list.add(quadAt({static_cast<float>(i) * 30, 0, 30, 30}, texture));
    }
    draw(list);
    EXPECT_EQ(renderer().getAtlasPageCount(), 2);
    EXPECT_EQ(renderer().getDrawCallCount(), 2);
    EXPECT_NE(renderer().glTextureOf(*made[0]), renderer().glTextureOf(*made[8]));
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(near(at(i * 30 + 15, 15), {20 * i, 100, 200})) << i;
    }
}

// The first page's texture holds its lowest rows only in the frame it opens in and grows as
// images land higher, here after quads of the page were already collected (a solid quad on its
// white block among them); frames that keep changing make it whole some frames on. Everything
// drawn from it still shows.
TEST_F(AtlasTest, PageGrowsInTheFirstFrameAndIsMadeWholeSomeFramesOn) {
    const Color4B low{200, 40, 40, 255};
    Texture* first = make(64, 64, low);
    ASSERT_NE(first, nullptr);
    DrawList list;
    list.add(quadAt({0, 0, 40, 40}, first));
    list.add(solidAt({0, 440, 40, 40}, {40, 40, 200, 255}));
    // Two of these side by side a row: the third row ends past 512 rows of the page.
    std::vector<Color4B> colors;
    for (int i = 0; i < 6; ++i) {
        colors.push_back(
            {static_cast<std::uint8_t>(30 * i), 160, static_cast<std::uint8_t>(240 - 20 * i), 255});
        Texture* texture = make(1000, 200, colors.back());
        ASSERT_NE(texture, nullptr);
        list.add(quadAt({static_cast<float>(i) * 40, 200, 40, 40}, texture));
    }
    const auto showsAll = [&] {
        EXPECT_EQ(renderer().getAtlasPageCount(), 1);
        EXPECT_EQ(renderer().getDrawCallCount(), 1);
        EXPECT_EQ(renderer().glTextureOf(*first), renderer().glTextureOf(*made.back()));
        EXPECT_TRUE(near(at(20, 20), {low.r, low.g, low.b}));
        EXPECT_TRUE(near(at(20, 460), {40, 40, 200}));
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(near(at(i * 40 + 20, 220), {colors[i].r, colors[i].g, colors[i].b})) << i;
        }
    };
    draw(list);
    showsAll();
    const unsigned grown = renderer().glTextureOf(*first);
    for (int frame = 0; frame < GLRenderer::LATEST_FRAMES_NOT_WHOLE; ++frame) {
        draw(list);
    }
    EXPECT_EQ(renderer().glTextureOf(*first), grown);
    draw(list);
    showsAll();
    const unsigned whole = renderer().glTextureOf(*first);
    EXPECT_NE(whole, grown);
    // Whole now: it stays.
    draw(list);
    showsAll();
    EXPECT_EQ(renderer().glTextureOf(*first), whole);
}

TEST_F(AtlasTest, QuadsOutOfSightAddNoDrawCallAndNoUpload) {
    // Between two quads of one page, a quad of another texture and blend mode: out of sight it
    // must not split their batch, nor be uploaded.
    struct Case {
        const char* name;
        Rect rect;
        bool clipped;
        int drawCalls;
    };
    const Case cases[] = {
        {"right of the screen, as waiting tiles", {430, 190, 100, 100}, false, 1},
        {"left of the screen, as tiles paged away", {-210, 190, 100, 100}, false, 1},
        {"above", {100, 480, 50, 50}, false, 1},
        {"below, touching the edge", {100, -50, 50, 50}, false, 1},
        {"on screen but outside its clip", {250, 400, 50, 50}, true, 1},
        {"half on screen", {300, 190, 100, 100}, false, 3},
        {"reaching into its clip", {50, 50, 100, 100}, true, 3},
    };
    Texture* page = make(8, 8, RED);
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture* other = make(16, 16, GREEN);
        ASSERT_NE(other, nullptr);
        DrawList list;
        list.add(quadAt({0, 0, 20, 20}, page));
        if (c.clipped) {
            list.pushClip({0, 0, 120, 120});
        }
        list.add(quadAt(c.rect, other, BlendMode::Additive));
        if (c.clipped) {
            list.popClip();
        }
        list.add(quadAt({40, 0, 20, 20}, page));
        draw(list);
        EXPECT_EQ(renderer().getDrawCallCount(), c.drawCalls);
        EXPECT_EQ(renderer().getDrawnQuadCount(), c.drawCalls == 1 ? 2 : 3);
        EXPECT_EQ(other->rendererHandle != 0, c.drawCalls != 1);
    }
    // A turned quad with a corner off screen is still drawn.
    DrawQuad turned = quadAt({0, 0, 0, 0}, page);
    turned.corners[0] = {-20, 240};
    turned.corners[1] = {0, 220};
    turned.corners[2] = {0, 260};
    turned.corners[3] = {20, 240};
    DrawList list;
    list.add(turned);
    draw(list);
    EXPECT_EQ(renderer().getDrawCallCount(), 1);
    EXPECT_TRUE(near(at(5, 240), {255, 0, 0}));
}

// A texture that leaves the cache while a sprite still holds it is uploaded again when it is
// next drawn; an image that takes its freed slot shows its own pixels, and so do the neighbours.
TEST_F(AtlasTest, RemovedTextureDrawsCorrectlyWhenAddedAgain) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "atlas-test-cache";
    std::filesystem::create_directories(folder);
    std::string error;
    const engine::Image red = imageOf(8, 8, RED, RED);
    ASSERT_TRUE(PngWriter::write((folder / "red.png").string(), 8, 8, red.rgba, error)) << error;
    engine::Assets::getInstance().setRootFolder(folder.string());
    engine::Assets::getInstance().setSearchPaths({});
    Texture* cached = engine::TextureCache::getInstance().addImage("red.png");
    ASSERT_NE(cached, nullptr);
    cached->retain(); // as a sprite would
    Texture* neighbour = make(8, 8, BLUE);
    ASSERT_NE(neighbour, nullptr);
    DrawList list;
    list.add(quadAt({0, 0, 50, 50}, cached));
    list.add(quadAt({100, 0, 50, 50}, neighbour));
    draw(list);
    ASSERT_TRUE(near(at(25, 25), {255, 0, 0}));
    ASSERT_EQ(renderer().getAtlasPageCount(), 1);

    // The cache drops it: its slot is freed, the page stays for the neighbour.
    engine::TextureCache::getInstance().removeAllTextures();
    EXPECT_EQ(cached->rendererHandle, 0u);
    EXPECT_EQ(renderer().getAtlasPageCount(), 1);
    // A new image of the same size takes the freed slot.
    Texture* newcomer = make(8, 8, GREEN);
    ASSERT_NE(newcomer, nullptr);
    DrawList withNewcomer;
    withNewcomer.add(quadAt({200, 0, 50, 50}, newcomer));
    draw(withNewcomer);
    EXPECT_TRUE(near(at(225, 25), {0, 255, 0}));

    // The dropped texture draws again, from a slot of its own.
    list.add(quadAt({200, 0, 50, 50}, newcomer));
    draw(list);
    EXPECT_NE(cached->rendererHandle, 0u);
    EXPECT_EQ(renderer().getDrawCallCount(), 1);
    EXPECT_TRUE(near(at(25, 25), {255, 0, 0}));
    EXPECT_TRUE(near(at(125, 25), {0, 0, 255}));
    EXPECT_TRUE(near(at(225, 25), {0, 255, 0}));
    cached->release();
}

TEST_F(AtlasTest, PageWithNoImageLeftIsFreed) {
    Texture* a = make(8, 8, RED);
    Texture* b = make(8, 8, GREEN);
    ASSERT_TRUE(a && b);
    DrawList list;
    list.add(quadAt({0, 0, 50, 50}, a));
    list.add(quadAt({100, 0, 50, 50}, b));
    draw(list);
    const unsigned page = renderer().glTextureOf(*a);
    gl.getRenderer().releaseTexture(a);
    EXPECT_EQ(renderer().getAtlasPageCount(), 1);
    gl.getRenderer().releaseTexture(b);
    EXPECT_EQ(renderer().getAtlasPageCount(), 0);
    EXPECT_EQ(renderer().glTextureOf(*b), 0u);
    EXPECT_EQ(glIsTexture(page), GL_FALSE);
}

} // namespace
