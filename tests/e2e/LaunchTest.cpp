/*
 * Launches the game with different frame sizes and language codes and checks what startup
 * configures, then what going to the background does to the main loop and the saved state. Each
 * frame size is a test of its own with a fresh launch, while the language codes are changed within
 * one launch.
 */
#include "GameFixture.h"

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/View.h"
#include "engine/services/Assets.h"
#include "engine/services/DeviceInfo.h"
#include "game/RekenApp.h"
#include "game/Status.h"

namespace {

struct FrameCase {
    engine::Size frame;
    const char* folder;
    float scaleFactor;
};

class LaunchTest : public GameFixture, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(LaunchTest, FrameHeightPicksTheAssetFolderAndScale) {
    const FrameCase c = GetParam();
    launch("en", c.frame);
    const engine::SceneManager& manager = engine::SceneManager::getInstance();
    EXPECT_EQ(engine::Assets::getInstance().getSearchPaths(), std::vector<std::string>{c.folder});
    EXPECT_FLOAT_EQ(manager.getContentScaleFactor(), c.scaleFactor);
    // The design size is the same for each frame, so layout coordinates do not depend on the
    // chosen folder.
    EXPECT_EQ(manager.getView()->getDesignResolutionSize(), (engine::Size{320, 480}));
    EXPECT_FALSE(manager.isDisplayStats());
    EXPECT_DOUBLE_EQ(manager.getAnimationInterval(), 1.0 / 60);
    EXPECT_TRUE(logged(std::string(c.folder) == "hd" ? "HD" : "SD"));
    EXPECT_NE(layer("RekenIntro"), nullptr) << "the title screen is the first scene";
    EXPECT_TRUE(logged("main: "))
        << "the native entry writes to the Android log under the tag main";
    EXPECT_TRUE(logged(
        "Taal string |_en| +++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++"));
}

// Heights 480 and 479 sit on both sides of the switch: 480 already gets hd at scale 2, one less
// gets sd at scale 1.
INSTANTIATE_TEST_SUITE_P(Frames, LaunchTest,
                         ::testing::Values(FrameCase{{320, 480}, "hd", 2.0f},
                                           FrameCase{{320, 479}, "sd", 1.0f},
                                           FrameCase{{640, 960}, "hd", 2.0f},
                                           FrameCase{{1080, 1920}, "hd", 2.0f}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the float sizes are cast to int: 320 by 479 becomes
                             // 320x479.
                             return std::to_string(static_cast<int>(info.param.frame.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.frame.height));
                         });

class LanguageTest : public GameFixture {};

// The match is case sensitive, so ES falls back to _en, as do unknown codes and codes shorter than
// two characters.
TEST_F(LanguageTest, SuffixFromTheFirstTwoCharactersOnly) {
    launch("en");
    const struct {
        const char* code;
        const char* suffix;
    } cases[] = {{"nl", "_nl"}, {"nl-BE", "_nl"}, {"es", "_es"}, {"es_ES", "_es"}, {"ES", "_en"},
                 {"fr", "_en"}, {"", "_en"},      {"n", "_en"},  {"e", "_en"}};
    for (const auto& c : cases) {
        // The suffix follows the device's current code at each call, so no new launch is needed
        // between rows.
        engine::DeviceInfo::getInstance().setLanguageCode(c.code);
        EXPECT_STREQ(RekenApp::shared()->getTaalString(), c.suffix) << "code '" << c.code << "'";
    }
}

TEST_F(LanguageTest, BackgroundStopsTheLoopAndSavesEachTime) {
    launch("en");
    engine::Application* app = engine::Application::current();
    app->applicationDidEnterBackground();
    EXPECT_FALSE(engine::SceneManager::getInstance().isAnimating());
    EXPECT_EQ(countLogged("Submit Totaalscore"), 1);
    app->applicationDidEnterBackground();
    EXPECT_EQ(countLogged("Submit Totaalscore"), 2) << "a second background saves again";
    app->applicationWillEnterForeground();
    EXPECT_TRUE(engine::SceneManager::getInstance().isAnimating());
    // Two saves and a return to the foreground within one launch leave this count at 1.
    EXPECT_EQ(settingOnDisk("status.aantalkeergestart"), 1);
}

} // namespace
