/*
 * Draws lists of quads and whole scenes into an offscreen frame, reads the frame back and checks
 * colours, draw call counts and the life of GL textures. Most tests fill a DrawList and pass it to
 * the fixture's draw(), which replaces the stored pixels; at() and atDesign() then read them by
 * frame pixel or by design point. Tests that go through the scene manager set a view and run a
 * scene first, and read the pixels back themselves. Scene manager and texture cache are shared by
 * the whole process, so the fixture empties them after each test.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/View.h"
#include "engine/render/DrawList.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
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
using engine::Rect;
using engine::Size;

// Five times the frame below in both directions, so 5 design units make one pixel: design (80,
// 120) is 16 pixels from the left and 24 from the bottom.
constexpr Size DESIGN{320, 480};
constexpr int FRAME_WIDTH = 64;
constexpr int FRAME_HEIGHT = 96;
// The largest difference allowed in each channel. It takes up rounding in blending and filtering,
// such as 100 * 128 / 255 = 50.2 where a test expects 50.
constexpr int TOLERANCE = 6;

// Channels are int, so that near() can subtract them without wrapping around. Alpha is not
// compared.
struct Pixel {
    int r, g, b;
};

// Corners go bottom left, bottom right, top left, top right, with y pointing up. The texture is
// left at its default; a test that wants one sets it on the returned quad.
DrawQuad solidQuad(const Rect& rect, Color4B color, BlendMode blend = BlendMode::Normal) {
    DrawQuad quad;
    quad.corners[0] = {rect.getMinX(), rect.getMinY()};
    quad.corners[1] = {rect.getMaxX(), rect.getMinY()};
    quad.corners[2] = {rect.getMinX(), rect.getMaxY()};
    quad.corners[3] = {rect.getMaxX(), rect.getMaxY()};
    quad.color = color;
    quad.blend = blend;
    return quad;
}

::testing::AssertionResult near(Pixel actual, Pixel expected) {
    // Returns an AssertionResult and not a bool, so that a failed EXPECT_TRUE prints both pixels.
    if (std::abs(actual.r - expected.r) <= TOLERANCE &&
        std::abs(actual.g - expected.g) <= TOLERANCE &&
        std::abs(actual.b - expected.b) <= TOLERANCE) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << actual.r << "," << actual.g << "," << actual.b << ") expected ("
           << expected.r << "," << expected.g << "," << expected.b << ") within " << TOLERANCE;
}

class GLRendererTest : public ::testing::Test {
protected:
    void SetUp() override { start(FRAME_WIDTH, FRAME_HEIGHT); }

    // Apart from SetUp so that a test can start again with another frame size. GTEST_SKIP and FAIL
    // return from this function only; a test that calls it has to check for a fatal failure
    // itself.
    void start(int width, int height) {
        std::string error;
        if (!gl.init(width, height, error)) {
            if (gl.failedForLackOfContext()) {
                GTEST_SKIP() << "no GL here, renderer not tested: " << error;
            }
            FAIL() << error;
        }
    }

    // The OffscreenGL member is destroyed after TearDown, so the renderer still exists when the
    // cache drops its textures.
    void TearDown() override {
        engine::SceneManager::getInstance().reset();
        engine::TextureCache::getInstance().removeAllTextures();
    }

    void draw(const DrawList& list, Size design = DESIGN) {
        gl.render(list, design);
        pixels = gl.readPixels();
    }

    // Row 0 is the top of the frame.
    Pixel at(int x, int y) const {
        // Uses the current width and not FRAME_WIDTH, because start() may have changed it. x and y
        // must lie inside the frame, and a frame must have been read back before.
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(gl.getWidth()) +
             static_cast<std::size_t>(x)) *
            4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    // The pixel under a design point.
    Pixel atDesign(float x, float y) const {
        // Holds for frames drawn with DESIGN as the design size and no frame origin. On the 64 x
        // 96 frame the point (170, 120) gives column 34 and, counted from the top, row 95 - 24 =
        // 71.
        const float scaleX = static_cast<float>(gl.getWidth()) / DESIGN.width;
        const float scaleY = static_cast<float>(gl.getHeight()) / DESIGN.height;
        return at(static_cast<int>(x * scaleX), gl.getHeight() - 1 - static_cast<int>(y * scaleY));
    }

    OffscreenGL gl;
    std::vector<std::uint8_t> pixels;
};

TEST_F(GLRendererTest, DesignSpaceIsStretchedOverFramesOfEitherShape) {
    // The lower left quarter of the design space, on a tall and on a wide frame.
    for (auto [width, height] : {std::pair{64, 96}, std::pair{96, 64}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // The macro ends the test if the new size cannot be set up; without it the loop would go
        // on with the old frame.
        ASSERT_NO_FATAL_FAILURE(start(width, height));
        DrawList list;
        list.add(solidQuad({0, 0, 160, 240}, {255, 0, 0, 255}));
        draw(list);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width * height * 4));
        const Pixel red{255, 0, 0}, black{0, 0, 0};
        EXPECT_TRUE(near(atDesign(10, 10), red));
        EXPECT_TRUE(near(atDesign(150, 230), red));
        EXPECT_TRUE(near(atDesign(170, 120), black));
        EXPECT_TRUE(near(atDesign(80, 250), black));
        EXPECT_TRUE(near(atDesign(310, 470), black));
        // The corners in pixels: bottom left is red, top left black (y points up).
        EXPECT_TRUE(near(at(0, height - 1), red));
        EXPECT_TRUE(near(at(0, 0), black));
        // The pixel in the inner corner of the red quarter, then its neighbours to the right and
        // above. Together they fix both edges to the exact pixel: on the 64 x 96 frame red ends at
        // column 31 and starts at row 48.
        EXPECT_TRUE(near(at(width / 2 - 1, height / 2), red));
        EXPECT_TRUE(near(at(width / 2, height / 2), black));
        EXPECT_TRUE(near(at(width / 2 - 1, height / 2 - 1), black));
    }
}

// A scene through the scene manager: a blue layer, a half-transparent white strip, and a sprite
// whose transparent border pixels hold red that must never show.
TEST_F(GLRendererTest, SceneWithLayersAndStraightAlphaSpriteBlendsAtEdges) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "render-test-assets";
    std::filesystem::create_directories(folder);
    // 4 x 4: the inner 2 x 2 opaque green, the border transparent with red colour values.
    std::vector<std::uint8_t> image(4 * 4 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool inner = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            std::uint8_t* p = &image[static_cast<std::size_t>((y * 4 + x) * 4)];
            // Colours are stored unmultiplied, so filtering them without regard to alpha would mix
            // this red into the sprite's edge.
            p[0] = inner ? 0 : 255;
            p[1] = inner ? 255 : 0;
            p[2] = 0;
            p[3] = inner ? 255 : 0;
        }
    }
    std::string error;
    ASSERT_TRUE(PngWriter::write((folder / "edge.png").string(), 4, 4, image, error)) << error;
    engine::Assets::getInstance().setRootFolder(folder.string());
    engine::Assets::getInstance().setSearchPaths({});

    engine::View* view = engine::View::create("test");
    ASSERT_NE(view, nullptr);
    view->setFrameSize({FRAME_WIDTH, FRAME_HEIGHT});
    view->setDesignResolutionSize(DESIGN.width, DESIGN.height,
                                  engine::ResolutionPolicy::StretchToFill);
    engine::SceneManager::getInstance().setView(view);
    engine::Scene* scene = engine::Scene::create();
    engine::ColorLayer* blue = engine::ColorLayer::create({0, 0, 255, 255});
    engine::ColorLayer* strip = engine::ColorLayer::create({255, 255, 255, 128});
    engine::Sprite* sprite = engine::Sprite::create("edge.png");
    ASSERT_TRUE(scene && blue && strip && sprite);
    // The strip covers y 400 to 440 and is sampled at 420. White at 128 of 255 over blue gives 128
    // in red and green and leaves blue at 255.
    strip->setContentSize({320, 40});
    strip->setPosition(0, 400);
    // 4 pixels scaled 20 times: 80 design units, 16 frame pixels, centred on pixel (32, 48).
    sprite->setScale(20);
    sprite->setPosition(160, 240);
    scene->addChild(blue);
    scene->addChild(strip);
    scene->addChild(sprite);
    engine::SceneManager::getInstance().runWithScene(scene);

    gl.renderRunningScene();
    pixels = gl.readPixels();

    EXPECT_TRUE(near(at(5, 5), {0, 0, 255}));
    EXPECT_TRUE(near(atDesign(100, 420), {128, 128, 255}));
    EXPECT_TRUE(near(at(32, 48), {0, 255, 0}));
    // Texel centres sit 4 pixels apart (26, 30, 34, 38 across). Beyond the outer centres the
    // transparent border texel shows alone: blue.
    EXPECT_TRUE(near(at(25, 48), {0, 0, 255}));
    // Between a transparent and an opaque texel: an eighth, three eighths and five eighths green
    // over blue, with no trace of the red stored in the transparent texels.
    EXPECT_TRUE(near(at(26, 48), {0, 32, 223}));
    EXPECT_TRUE(near(at(27, 48), {0, 96, 159}));
    EXPECT_TRUE(near(at(28, 48), {0, 159, 96}));
    EXPECT_TRUE(near(at(36, 48), {0, 96, 159}));
    // The same steps down the column, where texel centres lie at 42, 46, 50 and 54. Row 44 is
    // sampled at 44.5, five eighths of the way to the opaque texel; row 52 at 52.5, three eighths
    // away from the transparent one.
    EXPECT_TRUE(near(at(32, 44), {0, 159, 96}));
    EXPECT_TRUE(near(at(32, 52), {0, 96, 159}));
    EXPECT_EQ(gl.getRenderer().getDrawCallCount(), 2); // the two layers share the white texture
}

// The expected value is below + added * alpha / 255, cut off at 255. In the second case red is 100
// + 100 * 128 / 255, about 150.
TEST_F(GLRendererTest, AdditiveQuadsAddTheirColourTimesOpacity) {
    struct Case {
        Color4B below;
        Color4B added;
        Pixel expected;
    };
    const Case cases[] = {
        {{100, 50, 0, 255}, {100, 100, 100, 255}, {200, 150, 100}},
        {{100, 50, 0, 255}, {100, 100, 100, 128}, {150, 100, 50}},
        {{200, 200, 200, 255}, {100, 100, 100, 255}, {255, 255, 255}}, // saturates
        {{0, 0, 0, 255}, {255, 255, 255, 0}, {0, 0, 0}},               // invisible
    };
    DrawList list;
    for (int i = 0; i < 4; ++i) {
        // Each case has a column of its own, 80 units wide and sampled in its middle, so all of
        // them fit in one frame without touching each other. The loop bounds must match the number
        // of rows in the table.
        const Rect cell{static_cast<float>(i) * 80, 0, 80, 480};
        list.add(solidQuad(cell, cases[i].below));
        list.add(solidQuad(cell, cases[i].added, BlendMode::Additive));
    }
    draw(list);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(near(atDesign(static_cast<float>(i) * 80 + 40, 240), cases[i].expected));
    }
}

TEST_F(GLRendererTest, ClipRectangleBecomesScissorInFramePixels) {
    DrawList list;
    list.add(solidQuad({0, 0, 320, 480}, {0, 0, 255, 255}));
    // Design (80, 120) to (240, 360): pixels 16 to 48 across, rows 24 to 72 from the top.
    list.pushClip({80, 120, 160, 240});
    list.add(solidQuad({0, 0, 320, 480}, {255, 255, 0, 255}));
    list.pushClip({300, 0, 20, 20}); // intersects to nothing: not drawn at all
    list.add(solidQuad({0, 0, 320, 480}, {255, 0, 0, 255}));
    // One pop for each push: clips nest, and the inner one was intersected with the outer one.
    list.popClip();
    list.popClip();
    draw(list);
    const Pixel yellow{255, 255, 0}, blue{0, 0, 255};
    // The first and last pixel inside the clip, then the nearest pixels outside on the left,
    // right, top and bottom. An edge that is off by one pixel fails here.
    EXPECT_TRUE(near(at(16, 24), yellow));
    EXPECT_TRUE(near(at(47, 71), yellow));
    EXPECT_TRUE(near(at(15, 40), blue));
    EXPECT_TRUE(near(at(48, 40), blue));
    EXPECT_TRUE(near(at(30, 23), blue));
    EXPECT_TRUE(near(at(30, 72), blue));
    EXPECT_TRUE(near(at(63, 95), blue));
    // One call for the unclipped blue quad and one for the clipped yellow one. The red quad adds
    // none.
    EXPECT_EQ(gl.getRenderer().getDrawCallCount(), 2);
}

// Quads join a draw call only with their direct neighbours, since reordering could change what
// covers what. Normal, additive, additive, normal therefore takes three calls, although the first
// and last quad have the same state.
TEST_F(GLRendererTest, ConsecutiveQuadsWithTheSameStateShareADrawCall) {
    struct Case {
        const char* name;
        std::vector<std::pair<BlendMode, bool>> quads; // blend, clipped
        int drawCalls;
    };
    const auto N = BlendMode::Normal, A = BlendMode::Additive;
    const Case cases[] = {
        {"empty", {}, 0},
        {"same state", {{N, false}, {N, false}, {N, false}}, 1},
        {"blend changes", {{N, false}, {A, false}, {A, false}, {N, false}}, 3},
        {"clip changes", {{N, false}, {N, true}, {N, true}, {N, false}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList list;
        // Each clipped quad pushes and pops a clip of its own. Two in a row still share a call, so
        // it is the equal rectangle that counts and not the push.
        for (auto [blend, clipped] : c.quads) {
            if (clipped) {
                list.pushClip({0, 0, 100, 100});
            }
            list.add(solidQuad({0, 0, 50, 50}, {255, 255, 255, 255}, blend));
            if (clipped) {
                list.popClip();
            }
        }
        draw(list);
        EXPECT_EQ(gl.getRenderer().getDrawCallCount(), c.drawCalls);
    }
}

TEST_F(GLRendererTest, TexturesUploadOnceAndAreFreedWhenTheCacheDropsThem) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "render-test-cache";
    std::filesystem::create_directories(folder);
    std::string error;
    const std::vector<std::uint8_t> white(2 * 2 * 4, 255);
    ASSERT_TRUE(PngWriter::write((folder / "a.png").string(), 2, 2, white, error)) << error;
    ASSERT_TRUE(PngWriter::write((folder / "b.png").string(), 2, 2, white, error)) << error;
    engine::Assets::getInstance().setRootFolder(folder.string());
    engine::Assets::getInstance().setSearchPaths({});
    engine::Texture* a = engine::TextureCache::getInstance().addImage("a.png");
    engine::Texture* b = engine::TextureCache::getInstance().addImage("b.png");
    ASSERT_TRUE(a && b);
    a->retain(); // outlives the cache, as a texture still held by a sprite would
    DrawList list;
    // Goes back to a after b: with a separate GL texture for each image this order would need
    // three calls.
    for (engine::Texture* texture : {a, a, b, a}) {
        DrawQuad quad = solidQuad({0, 0, 100, 100}, {255, 255, 255, 255});
        quad.texture = texture;
        list.add(quad);
    }
    draw(list);
    EXPECT_EQ(gl.getRenderer().getDrawCallCount(), 1); // a and b share an atlas page
    // Both names are noted while the texture is uploaded, because they are compared after the
    // cache has let go of it.
    const unsigned handle = a->rendererHandle;
    const unsigned glTexture = gl.getRenderer().glTextureOf(*a);
    ASSERT_NE(handle, 0u);
    EXPECT_NE(b->rendererHandle, 0u);
    EXPECT_NE(b->rendererHandle, handle);
    // The same list again: an unchanged handle shows that the texture was not uploaded a second
    // time.
    draw(list);
    EXPECT_EQ(a->rendererHandle, handle);

    // Only a has a reference taken by this test, so b is not read after this line and the list,
    // which points to both, is not drawn again.
    engine::TextureCache::getInstance().removeAllTextures();
    EXPECT_EQ(a->rendererHandle, 0u);
    // glIsTexture is false for a deleted name, so this shows that the GL object itself is gone and
    // not just the handle.
    EXPECT_EQ(glIsTexture(glTexture), GL_FALSE);
    a->release();
}

// A frame placed inside a larger drawable (a window with bands): the quads, the clear and the
// clip rectangles move with it, and what lies around it is left as the host drew it.
TEST_F(GLRendererTest, AFrameOriginPlacesTheFrameAndLeavesWhatIsAroundIt) {
    DrawList list;
    list.add(solidQuad({0, 0, 320, 480}, {0, 0, 255, 255}));
    // On the small frame this is 16 x 24 pixels in one corner. Being off centre, it shows whether
    // the scissor is measured from the right side and moved by the origin.
    list.pushClip({0, 0, 160, 240}); // the frame's lower left quarter
    list.add(solidQuad({0, 0, 320, 480}, {255, 255, 0, 255}));
    list.popClip();
    draw(DrawList()); // binds the frame buffer
    // Paints the whole buffer red, to stand for what the host drew. It has to follow the empty
    // draw above, or the clear could go to another frame buffer.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    engine::GLRenderer& renderer = gl.getRenderer();
    // A 32 x 48 frame whose lower left corner is at pixel (16, 8) from the bottom left.
    renderer.setFrameOrigin(16, 8);
    // Calls the renderer directly, because the frame is smaller than the buffer it is drawn into.
    renderer.render(list, {32, 48}, DESIGN);
    // The origin stays set on the renderer until it is changed, so it is put back at once.
    renderer.setFrameOrigin(0, 0);
    pixels = gl.readPixels();
    const Pixel red{255, 0, 0}, blue{0, 0, 255}, yellow{255, 255, 0};
    // 96 - 8 - 48 = 40, so the frame takes rows 40 to 87. The clip is its lower half, rows 64 to
    // 87, and columns 16 to 31.
    const int top = FRAME_HEIGHT - 8 - 48; // the frame's top row, counted from the top
    EXPECT_TRUE(near(at(15, 60), red));
    EXPECT_TRUE(near(at(48, 60), red));
    EXPECT_TRUE(near(at(30, top - 1), red));
    EXPECT_TRUE(near(at(30, FRAME_HEIGHT - 8), red));
    EXPECT_TRUE(near(at(16, top), blue));
    EXPECT_TRUE(near(at(47, top + 23), blue));
    EXPECT_TRUE(near(at(32, top + 24), blue));
    EXPECT_TRUE(near(at(16, top + 24), yellow));
    EXPECT_TRUE(near(at(31, top + 47), yellow));
}

// The desktop's idle frames: a frame that would draw what the last one drew submits nothing.
TEST_F(GLRendererTest, AFrameThatWouldDrawTheSameAsTheLastIsNotDrawn) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "render-test-unchanged";
    std::filesystem::create_directories(folder);
    std::string error;
    const std::vector<std::uint8_t> green{0, 255, 0, 255, 0, 255, 0, 255,
                                          0, 255, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(PngWriter::write((folder / "g.png").string(), 2, 2, green, error)) << error;
    engine::Assets::getInstance().setRootFolder(folder.string());
    engine::Assets::getInstance().setSearchPaths({});
    engine::View* view = engine::View::create("test");
    ASSERT_NE(view, nullptr);
    view->setFrameSize({FRAME_WIDTH, FRAME_HEIGHT});
    view->setDesignResolutionSize(DESIGN.width, DESIGN.height,
                                  engine::ResolutionPolicy::StretchToFill);
    engine::SceneManager::getInstance().setView(view);
    engine::Scene* scene = engine::Scene::create();
    engine::ColorLayer* layer = engine::ColorLayer::create({0, 0, 255, 255});
    engine::Sprite* sprite = engine::Sprite::create("g.png");
    ASSERT_TRUE(scene && layer && sprite);
    sprite->setScale(20);
    sprite->setPosition(160, 240);
    scene->addChild(layer);
    scene->addChild(sprite);
    engine::SceneManager::getInstance().runWithScene(scene);
    engine::GLRenderer& renderer = gl.getRenderer();
    // The first step below still expects a frame to be drawn, although this call has just drawn
    // the same scene.
    gl.renderRunningScene(); // binds the frame buffer at the view's size

    // Red paint that only a frame that is drawn covers.
    const auto drawsOverPaint = [&]() {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const bool drew = renderer.renderRunningSceneIfChanged();
        pixels = gl.readPixels();
        EXPECT_EQ(near(at(2, 2), {255, 0, 0}), !drew) << "drawn and painted disagree";
        return drew;
    };
    struct Step {
        const char* change;
        std::function<void()> make;
        bool drawn;
    };
    // The order matters, as each step is compared with the frame the steps before it left behind.
    // Putting the origin back therefore counts as a change too.
    const Step steps[] = {
        {"the first frame", [] {}, true},
        {"nothing", [] {}, false},
        {"nothing again", [] {}, false},
        {"a sprite moves", [&] { sprite->setPosition(161, 240); }, true},
        {"nothing after the move", [] {}, false},
        {"a colour",
         [&] {
             // One step less blue, a difference near() would not notice, must still cause a new
             // frame.
             layer->setColor({0, 0, 254});
         },
         true},
        {"the frame's place", [&] { renderer.setFrameOrigin(0, 1); }, true},
        {"the frame's place back", [&] { renderer.setFrameOrigin(0, 0); }, true},
        {"the frame's size",
         [&] {
             view->setFrameSize({FRAME_WIDTH, FRAME_HEIGHT - 2});
         },
         true},
        {"the window lost its pixels", [&] { renderer.forgetLastFrame(); }, true},
        // The sprite still holds its texture, but the renderer has let go of it: a new upload.
        {"textures freed", [] { engine::TextureCache::getInstance().removeAllTextures(); }, true},
        {"nothing at the end", [] {}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        // Read before the change is made, to tell afterwards whether the sprite's page has become
        // another GL texture.
        const unsigned page = renderer.glTextureOf(*sprite->getTexture());
        step.make();
        EXPECT_EQ(drawsOverPaint(), step.drawn);
        // The atlas page opened for the first frame is made whole on the first that is not drawn.
        if (std::string(step.change) == "nothing") {
            EXPECT_NE(renderer.glTextureOf(*sprite->getTexture()), page);
        }
    }
}

// Has no fixture, so it starts GL itself and resets the scene manager before and after use.
TEST(OffscreenGLTest, APictureOfTheRunningSceneHasTheViewsSizeAndWritesAsPng) {
    OffscreenGL gl;
    std::string error;
    if (!gl.init(FRAME_WIDTH, FRAME_HEIGHT, error)) {
        if (gl.failedForLackOfContext()) {
            GTEST_SKIP() << "no GL here: " << error;
        }
        FAIL() << error;
    }
    engine::SceneManager::getInstance().reset();
    engine::View* view = engine::View::create("test");
    ASSERT_NE(view, nullptr);
    view->setFrameSize({FRAME_WIDTH, FRAME_HEIGHT});
    engine::SceneManager::getInstance().setView(view);
    engine::Scene* scene = engine::Scene::create();
    engine::ColorLayer* layer = engine::ColorLayer::create({10, 200, 30, 255});
    ASSERT_TRUE(scene && layer);
    scene->addChild(layer);
    engine::SceneManager::getInstance().runWithScene(scene);
    const std::string path = ::testing::TempDir() + "/render-test-shot.png";
    const std::vector<std::uint8_t> picture = gl.pictureOfRunningScene();
    ASSERT_TRUE(PngWriter::write(path, gl.getWidth(), gl.getHeight(), picture, error)) << error;
    // The picture is already a copy in memory, so the scene can go before the file is checked.
    engine::SceneManager::getInstance().reset();

    // Read back through the engine's own decoder.
    engine::Assets::getInstance().setRootFolder(::testing::TempDir());
    engine::Assets::getInstance().setSearchPaths({});
    std::string bytes;
    ASSERT_TRUE(engine::Assets::getInstance().readFile("render-test-shot.png", bytes));
    engine::Image image;
    ASSERT_TRUE(engine::Image::decodePng(bytes, image));
    EXPECT_EQ(image.width, FRAME_WIDTH);
    EXPECT_EQ(image.height, FRAME_HEIGHT);
    // Green and alpha of the first pixel. They are compared exactly, since an opaque layer needs
    // no blending and PNG loses nothing.
    EXPECT_EQ(image.rgba[1], 200);
    EXPECT_EQ(image.rgba[3], 255);
    // A folder that does not exist makes the write fail, and the message has to name the path.
    EXPECT_FALSE(PngWriter::write("/nonexistent-folder/shot.png", gl.getWidth(), gl.getHeight(),
                                  picture, error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos);
}

} // namespace
