/*
 * Checks that the title picture lies wholly within the screen, on the title screen through a whole
 * swell and on the level selection, for each language and picture size. SetUp launches the game
 * with the parameters; shownTitle then searches the running scene and onScreen measures the
 * picture where it is drawn.
 */
#include "GameFixture.h"

#include <string>
#include <tuple>

#include "engine/core/SceneManager.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/RekenSelectLevel.h"

namespace {

// The same rectangle judges both picture sizes, since positions are in these units and not in
// picture pixels.
const engine::Rect SCREEN{0, 0, 320, 480};

// The title as the screen draws it, wherever it is in the scene.
const engine::Sprite* findTitle(const engine::Node* root) {
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(root)) {
        // rfind from position 0 can match only at the very start, so this tests for a prefix. A
        // node is looked at before its children, and the first match wins.
        if (sprite->getImageName().rfind("titel_", 0) == 0) {
            return sprite;
        }
    }
    for (const engine::Node* child : root->getChildren()) {
        if (const engine::Sprite* found = findTitle(child)) {
            return found;
        }
    }
    return nullptr;
}

::testing::AssertionResult onScreen(const engine::Sprite* title) {
    const engine::Size size = title->getContentSize();
    // The world transform includes the scale and position of the title and of its parents, so the
    // swell counts. Touching an edge is still on screen.
    const engine::Rect box =
        title->getNodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
    if (box.getMinX() >= SCREEN.getMinX() && box.getMaxX() <= SCREEN.getMaxX() &&
        box.getMinY() >= SCREEN.getMinY() && box.getMaxY() <= SCREEN.getMaxY()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << title->getImageName() << " at scale " << title->getScale() << " covers x "
           << box.getMinX() << ".." << box.getMaxX() << ", y " << box.getMinY() << ".."
           << box.getMaxY() << ", beyond the 320 x 480 screen";
}

class TitleArtLayoutTest
    : public GameFixture,
      public ::testing::WithParamInterface<std::tuple<std::string, engine::Size>> {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        launch(std::get<0>(GetParam()), std::get<1>(GetParam()));
    }
    const engine::Sprite* shownTitle() const {
        const engine::Scene* scene = engine::SceneManager::getInstance().getRunningScene();
        return scene != nullptr ? findTitle(scene) : nullptr;
    }
};

// After dropping in, the title swells to 1.05 and back for ever: one whole swell counts.
TEST_P(TitleArtLayoutTest, FitsTheTitleScreenAtItsLargest) {
    const engine::Sprite* title = shownTitle();
    ASSERT_NE(title, nullptr);
    // The title starts off screen, so its drop has to be over before the first check.
    advanceSeconds(0.5f);
    float largest = 0;
    // This makes 270 frames, a little more than one swell of 4.3 s, which is 258 frames.
    for (int frame = 0; frame < 4.5 * 60; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << " after the drop");
        ASSERT_TRUE(onScreen(title));
        largest = std::max(largest, title->getScale());
        advance(1);
    }
    // Without this the test would also pass for a title that never grew.
    EXPECT_GT(largest, 1.04f) << "the swell was seen";
}

TEST_P(TitleArtLayoutTest, FitsTheLevelSelection) {
    engine::SceneManager::getInstance().replaceScene(RekenSelectLevel::scene());
    // The frame lets the new scene take over; shownTitle looks only at the running one.
    advance(1);
    const engine::Sprite* title = shownTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(onScreen(title));
}

INSTANTIATE_TEST_SUITE_P(
    LanguagesAndPictureSizes, TitleArtLayoutTest,
    ::testing::Combine(::testing::Values(std::string("nl"), std::string("en"), std::string("es")),
                       ::testing::Values(engine::Size{640, 960}, engine::Size{240, 360})),
    [](const ::testing::TestParamInfo<TitleArtLayoutTest::ParamType>& info) {
        // Three languages and two sizes give six cases, named such as nl_hd for 960 high and nl_sd
        // for 360. GoogleTest needs these names to be unique.
        return std::get<0>(info.param) + (std::get<1>(info.param).height >= 480 ? "_hd" : "_sd");
    });

} // namespace
