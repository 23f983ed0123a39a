/*
 * Checks the quads that the scene manager builds from a running scene: their corners, colours,
 * textures, blend modes, clipping and order. The fixture writes small images into a temporary
 * folder, makes that the asset root and runs an empty scene. Tests add nodes to the scene, tick it
 * where time matters, and call drawn to get the quads in drawing order. Sprites are often told
 * apart by the red value of their tint, which comes back in the quad's colour.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Kept private to this file so other test files may carry their own copy.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/core/SceneManager.h"
#include "engine/render/DrawList.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableView.h"
#include "engine/scene/TableViewDataSource.h"
#include "engine/scene/TransitionFade.h"
#include "engine/services/Assets.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"

using namespace engine;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// Images are written at run time into a folder of their own that the assets are read from.
class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/drawlist-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The old root and search paths are saved before they are replaced, so that TearDown can
        // restore them.
        previousRoot = Assets::getInstance().getRootFolder();
        previousPaths = Assets::getInstance().getSearchPaths();
        Assets::getInstance().setRootFolder(folder);
        // Without search paths, image names resolve against the temporary folder alone.
        Assets::getInstance().setSearchPaths({});
        writePng("block.png", 40, 20);
        writePng("dot.png", 4, 4);
        scene = Scene::create();
        SceneManager::getInstance().runWithScene(scene);
    }
    void TearDown() override {
        // The scene goes first, then the cached textures, and the folder is removed last, once the
        // assets no longer point at it.
        SceneManager::getInstance().reset();
        TextureCache::getInstance().removeAllTextures();
        Assets::getInstance().setRootFolder(previousRoot);
        Assets::getInstance().setSearchPaths(previousPaths);
        std::filesystem::remove_all(folder);
    }

    void writePng(const std::string& name, int width, int height) {
        // Four bytes per pixel, all set to 200. The pixel values do not matter, as the tests look
        // at quads and not at rendered images.
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 4), 200);
        // The last argument is the length of a row in bytes, and stbi_write_png returns 0 on
        // failure.
        ASSERT_NE(stbi_write_png((folder + "/" + name).c_str(), width, height, 4, pixels.data(),
                                 width * 4),
                  0);
    }

    // Builds a fresh list on each call, so the result shows the scene as it is at that moment. The
    // quads are returned by value because the list ends with the call.
    static std::vector<DrawQuad> drawn() {
        DrawList list;
        SceneManager::getInstance().buildDrawList(list);
        return list.quads();
    }

    // Gives null when the image cannot be loaded.
    static Sprite* tinted(const char* image, Color3B color) {
        Sprite* sprite = Sprite::create(image);
        if (sprite != nullptr) {
            sprite->setColor(color);
        }
        return sprite;
    }

    // The expected corners must hold at least four points, in the quad's order: bottom left,
    // bottom right, top left, top right. The tolerance absorbs float rounding from the transforms.
    static void expectCorners(const DrawQuad& quad, const std::vector<Vec2>& expected) {
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(quad.corners[i].x, expected[i].x, 1e-3) << "corner " << i;
            EXPECT_NEAR(quad.corners[i].y, expected[i].y, 1e-3) << "corner " << i;
        }
    }

    std::string folder;
    std::string previousRoot;
    std::vector<std::string> previousPaths;
    // Set by SetUp and not owned here; it is no longer valid after the scene manager's reset.
    Scene* scene = nullptr;
};

struct TransformCase {
    const char* name;
    float skewX, skewY;
    float parentScale;
    // Bottom left, bottom right, top left, top right.
    std::vector<Vec2> corners;
};

class SpriteTransformTest : public DrawListTest,
                            public ::testing::WithParamInterface<TransformCase> {};

// A 40 x 20 image anchored at (0.25, 0.5), scaled (2, 0.5), at (10, 20) in a parent at (100, 50).
// Relative to the anchor its corners are (-10, -10), (30, -10), (-10, 10), (30, 10); scaling and
// a 45 degree skew (tan = 1) then move them, and the parent's scale and position come last.
TEST_P(SpriteTransformTest, CornersFollowTheWholeTransformChain) {
    const TransformCase& c = GetParam();
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(c.parentScale);
    scene->addChild(parent);
    Sprite* sprite = Sprite::create("block.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint({0.25f, 0.5f});
    sprite->setScaleX(2);
    sprite->setScaleY(0.5f);
    sprite->setSkewX(c.skewX);
    sprite->setSkewY(c.skewY);
    sprite->setPosition(10, 20);
    sprite->setColor({200, 100, 50});
    sprite->setOpacity(128);
    parent->addChild(sprite);

    const std::vector<DrawQuad> quads = drawn();
    ASSERT_EQ(quads.size(), 1u);
    const DrawQuad& q = quads[0];
    // Bottom left in the skewX case: (-10, -10) becomes (2 * -10 + 0.5 * -10, 0.5 * -10) = (-25,
    // -5), and adding (110, 70) gives (85, 65). In the skewY case it becomes (-20, -25), then
    // (-10, -5) in the parent, (-20, -10) after doubling, and (80, 40) in the world.
    expectCorners(q, c.corners);
    EXPECT_EQ(q.texture, sprite->getTexture());
    EXPECT_EQ(q.texture->getName(), "block.png");
    EXPECT_EQ((std::vector<float>{q.u0, q.v0, q.u1, q.v1}), (std::vector<float>{0, 0, 1, 1}));
    // Opacity goes into alpha alone; red, green and blue are not multiplied by it.
    EXPECT_EQ(q.color, (Color4B{200, 100, 50, 128}));
    EXPECT_EQ(q.blend, BlendMode::Normal);
    EXPECT_FALSE(q.clipped);
}

INSTANTIATE_TEST_SUITE_P(
    SkewScaleAnchor, SpriteTransformTest,
    ::testing::Values(
        // x' = 2x + 0.5y, y' = 0.5y; then + (10, 20) + (100, 50).
        TransformCase{"skewX", 45, 0, 1, {{85, 65}, {165, 65}, {95, 75}, {175, 75}}},
        // x' = 2x, y' = 2x + 0.5y; then + (10, 20), doubled by the parent, + (100, 50).
        TransformCase{
            "skewYInScaledParent", 0, 45, 2, {{80, 40}, {240, 200}, {80, 60}, {240, 220}}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

TEST_F(DrawListTest, DrawingOrderFollowsZAndInvisibleBranchesDrawNothing) {
    ColorLayer* layer = ColorLayer::create({1, 2, 3, 255});
    scene->addChild(layer);
    // The children are added out of z order on purpose, so that adding order alone would give a
    // wrong result.
    layer->addChild(tinted("dot.png", {30, 0, 0}), 3);
    layer->addChild(tinted("dot.png", {10, 0, 0}), -1); // behind the layer's own colour
    layer->addChild(tinted("dot.png", {20, 0, 0}), 0);
    layer->addChild(tinted("dot.png", {31, 0, 0}), 3); // same z: after the earlier one
    // The child is itself visible, so its absence shows that a hidden parent stops the whole
    // branch.
    Node* hidden = Node::create();
    hidden->setVisible(false);
    hidden->addChild(tinted("dot.png", {99, 0, 0}));
    layer->addChild(hidden, 1);
    Sprite* hiddenSprite = tinted("dot.png", {98, 0, 0});
    hiddenSprite->setVisible(false);
    layer->addChild(hiddenSprite, 2);

    std::vector<int> order;
    for (const DrawQuad& q : drawn()) {
        order.push_back(q.color.r);
    }
    // The 1 is the layer's own colour, drawn between its negative and its other children. The
    // hidden 99 and 98 would have stood between 20 and 30.
    EXPECT_EQ(order, (std::vector<int>{10, 1, 20, 30, 31}));
}

// Rows holding one image each; the image sits at the cell's origin.
class ImageRows : public TableViewDataSource {
public:
    ssize_t numberOfCellsInTableView(TableView*) override { return 10; }
    Size tableCellSizeForIndex(TableView*, ssize_t) override { return {320, 62}; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override {
        TableViewCell* cell = table->dequeueCell();
        // The image is added only to a new cell. A reused cell already has one, and adding another
        // would give that row two quads.
        if (cell == nullptr) {
            cell = TableViewCell::create();
            if (Sprite* image = Sprite::create("block.png")) {
                image->setAnchorPoint({0, 0});
                cell->addChild(image);
            }
        }
        return cell;
    }
};

TEST_F(DrawListTest, TableViewClipsItsRowsToTheViewInWorldSpace) {
    ImageRows rows;
    Layer* layer = Layer::create();
    layer->setPosition(10, 20);
    scene->addChild(layer);
    TableView* table = TableView::create(&rows, {320, 380});
    table->setPosition(0, 60);
    layer->addChild(table);
    layer->addChild(tinted("dot.png", {7, 7, 7}), 5); // drawn after the table, not clipped
    table->reloadData();

    const std::vector<DrawQuad> quads = drawn();
    // Rows are 62 high and the view 380, so six full rows (372) and part of a seventh show, out of
    // ten. The extra quad is the dot.
    ASSERT_EQ(quads.size(), 7u + 1u);
    // The layer's (10, 20) plus the table's (0, 60) gives the origin (10, 80).
    const Rect view{10, 80, 320, 380};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_TRUE(quads[i].clipped);
        EXPECT_EQ(quads[i].clip, view);
    }
    // Row 0's cell: its top at the top of the view, 440 + 20 in the moved layer.
    EXPECT_NEAR(quads[0].corners[0].y + 62, 460, 1e-3);
    EXPECT_FALSE(quads.back().clipped);
    EXPECT_EQ(quads.back().color.r, 7);
}

TEST_F(DrawListTest, ParticlesAreTexturedSquaresInTheirBlendMode) {
    // Room for three particles. At 1000 a second one frame would emit about 16, so a single tick
    // fills the system and the count is exact.
    ParticleSystem* glow = ParticleSystem::create(3);
    glow->setTexture(TextureCache::getInstance().addImage("dot.png"));
    glow->setEmissionRate(1000);
    // Far longer than the one frame that passes, so no particle dies before the check.
    glow->setLife(5);
    glow->setStartSize(8);
    glow->setStartColor({1, 0.5f, 0, 1});
    // Equal start and end colours keep the result independent of a particle's age.
    glow->setEndColor({1, 0.5f, 0, 1});
    glow->setBlendAdditive(true);
    glow->setPosition(50, 60);
    glow->setOpacity(51); // the node's opacity scales the particles' alpha
    scene->addChild(glow);
    SceneManager::getInstance().tick(FRAME);

    const std::vector<DrawQuad> quads = drawn();
    ASSERT_EQ(quads.size(), 3u);
    for (const DrawQuad& q : quads) {
        ASSERT_NE(q.texture, nullptr);
        EXPECT_EQ(q.texture->getName(), "dot.png");
        EXPECT_EQ(q.blend, BlendMode::Additive);
        // 0.5 becomes 128, as 127.5 is rounded up, and the alpha is 1 scaled by the node's opacity
        // of 51.
        EXPECT_EQ(q.color, (Color4B{255, 128, 0, 51}));
        // Squares of side 8 centred on (50, 60), so they reach 4 to each side.
        expectCorners(q, {{46, 56}, {54, 56}, {46, 64}, {54, 64}});
    }
}

TEST_F(DrawListTest, FadeDrawsTheVisibleSceneUnderAFullScreenColour) {
    scene->addChild(tinted("dot.png", {1, 0, 0}));
    Scene* next = Scene::create();
    next->addChild(tinted("dot.png", {2, 0, 0}));
    // Half a second is 30 ticks: 15 to cover the old scene and 15 to uncover the new one.
    SceneManager::getInstance().replaceScene(TransitionFade::create(0.5f, next, {0, 0, 255}));

    struct Moment {
        int ticks;     // since the fade began
        int shown;     // red of the scene's sprite on show
        int fadeAlpha; // of the colour on top
    };
    // Ticks add up over all moments, so these have to be listed in rising order.
    int ticked = 0;
    // Alpha rises as ticks / 15 and then falls: 6 / 15 * 255 = 102, 14 / 15 * 255 = 238, the same
    // 238 one tick past the middle, and 3 / 15 * 255 = 51 with three ticks left.
    for (const Moment& m :
         {Moment{6, 1, 102}, Moment{14, 1, 238}, Moment{16, 2, 238}, Moment{27, 2, 51}}) {
        for (; ticked < m.ticks; ++ticked) {
            SceneManager::getInstance().tick(FRAME);
        }
        SCOPED_TRACE(m.ticks);
        const std::vector<DrawQuad> quads = drawn();
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_EQ(quads[0].color.r, m.shown);
        const DrawQuad& fade = quads[1];
        // A plain colour is drawn as a quad without a texture.
        EXPECT_EQ(fade.texture, nullptr);
        EXPECT_EQ(fade.color, (Color4B{0, 0, 255, static_cast<std::uint8_t>(m.fadeAlpha)}));
        expectCorners(fade, {{0, 0}, {320, 0}, {0, 480}, {320, 480}});
    }
    // Runs the three ticks that are left, after which only the new scene's sprite is drawn.
    for (; ticked < 30; ++ticked) {
        SceneManager::getInstance().tick(FRAME);
    }
    const std::vector<DrawQuad> after = drawn();
    ASSERT_EQ(after.size(), 1u) << "the fade is gone";
    EXPECT_EQ(after[0].color.r, 2);
}

} // namespace
