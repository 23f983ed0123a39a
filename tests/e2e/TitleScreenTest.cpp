/*
 * Checks the title screen: its layout, its movements over time, its music and particles, and the
 * order in which its buttons call the game services. Each test launches the game, finds nodes by
 * image name or type and compares them with fixed values; clearing the log and the recorded calls
 * before a tap leaves only what that tap caused. Order is judged by positions in the log, where
 * service calls appear among the game's own lines. Scene changes are checked twice, first on the
 * incoming layer during the fade and then on the running one after settle.
 */
#include "MenuTestSupport.h"

#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/TransitionFade.h"
#include "engine/services/Assets.h"
#include "game/RekenIntro.h"

namespace {

using menutest::childrenOfType;
using menutest::findImage;
using menutest::imageOf;

// Moves are computed in floating point frame by frame, so positions on the way are compared with
// this margin and not exactly.
constexpr float NEAR = 0.01f;

const std::string TITLE_ACHIEVEMENT =
    std::string("unlockAchievement(") + ACHIEVEMENT_TITLE_SCREEN + ")";
const std::string START_ACHIEVEMENT =
    std::string("unlockAchievement(") + ACHIEVEMENT_FIRST_START + ")";
const std::string SIGN_IN = "signIn()";

class TitleScreenTest : public MenuFixture {
protected:
    engine::Node* title() const { return layer("RekenIntro"); }
    // Tries the picture of each language, so that tests about place and movement need not know
    // which one is shown. Null when none is there.
    static engine::Node* titleImage(engine::Node* intro) {
        for (const char* image : {"titel_nl.png", "titel_es.png", "titel_en.png"}) {
            if (engine::Node* found = findImage(intro, image)) {
                return found;
            }
        }
        return nullptr;
    }
    static engine::Node* startItem(engine::Node* intro) {
        return findImage(intro, "startselectlevel.png");
    }
};

// The loop that runs once turns both checks into a single statement, and as a macro it reports a
// failure at the line of the caller. The node expression is evaluated twice, so it must have no
// side effects.
#define EXPECT_AT(node, px, py)                                                                    \
    do {                                                                                           \
        EXPECT_NEAR((node)->getPosition().x, (px), NEAR);                                          \
        EXPECT_NEAR((node)->getPosition().y, (py), NEAR);                                          \
    } while (0)

struct LanguageCase {
    const char* language;
    const char* image;
};

class TitleLanguageTest : public TitleScreenTest,
                          public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(TitleLanguageTest, TitleImageFollowsTheDeviceLanguage) {
    launch(GetParam().language);
    engine::Node* shown = titleImage(title());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(imageOf(shown), GetParam().image);
    EXPECT_EQ(shown->getLocalZOrder(), 10);
}

// French has no picture of its own and stands for the languages that fall back to the English one.
INSTANTIATE_TEST_SUITE_P(Languages, TitleLanguageTest,
                         ::testing::Values(LanguageCase{"nl", "titel_nl.png"},
                                           LanguageCase{"es", "titel_es.png"},
                                           LanguageCase{"fr", "titel_en.png"},
                                           LanguageCase{"en", "titel_en.png"}),
                         [](const auto& info) { return std::string(info.param.language); });

// The layers from back to front are background 0, service buttons 5, title 10, particles 11, palm
// 50 and start button 100; a higher order is drawn over a lower one.
TEST_F(TitleScreenTest, ScreenIsLaidOutAsDesigned) {
    launch();
    engine::Node* intro = title();
    ASSERT_NE(intro, nullptr);
    const engine::Color4B colour = intro->getDisplayedColor();
    EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b, colour.a}),
              (std::vector<int>{10, 10, 10, 255}));

    engine::Node* background = findImage(intro, "backeiland.png");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getLocalZOrder(), 0);
    EXPECT_EQ(background->getAnchorPoint(), (engine::Vec2{0, 0}));
    EXPECT_EQ(background->getPosition(), (engine::Vec2{0, 0}));

    const std::vector<engine::Node*> menus = childrenOfType(intro, "Menu");
    ASSERT_EQ(menus.size(), 2u);
    // The menus are told apart by their order of 5, not by their place in the list. If neither has
    // it, menus[1] is taken and the check below fails.
    engine::Node* services = menus[0]->getLocalZOrder() == 5 ? menus[0] : menus[1];
    engine::Node* start = services == menus[0] ? menus[1] : menus[0];
    EXPECT_EQ(services->getLocalZOrder(), 5);
    EXPECT_EQ(services->getPosition(), (engine::Vec2{0, 0}));
    ASSERT_EQ(services->getChildren().size(), 3u);
    const struct {
        const char* normal;
        const char* pressed;
        engine::Vec2 at;
    } items[] = {{"androidsignin.png", "androidsignin_zwart.png", {190, 450}},
                 {"androidleaderboard.png", "androidleaderboard_zwart.png", {290, 450}},
                 {"androidachievement.png", "androidachievement_zwart.png", {240, 450}}};
    // The order of the table is the order in which the items were added, which is not their order
    // from left to right.
    for (size_t i = 0; i < 3; ++i) {
        auto* item = dynamic_cast<engine::ImageMenuItem*>(services->getChildren()[i]);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getNormalImageName(), items[i].normal);
        EXPECT_EQ(item->getPressedImageName(), items[i].pressed);
        EXPECT_EQ(item->getPosition(), items[i].at);
    }

    EXPECT_EQ(start->getLocalZOrder(), 100);
    EXPECT_EQ(start->getPosition(), (engine::Vec2{240, 144}));
    auto* startButton = dynamic_cast<engine::ImageMenuItem*>(startItem(intro));
    ASSERT_NE(startButton, nullptr);
    EXPECT_EQ(startButton->getParent(), start);
    EXPECT_EQ(startButton->getPressedImageName(), "startselectlevel_zwart.png");

    engine::Node* palm = findImage(intro, "palmboom.png");
    ASSERT_NE(palm, nullptr);
    EXPECT_EQ(palm->getLocalZOrder(), 50);
    EXPECT_EQ(palm->getPosition(), (engine::Vec2{160, 150}));
    // The anchor is the middle of the foot, so the palm stands on its position and sways with its
    // base in place.
    EXPECT_EQ(palm->getAnchorPoint(), (engine::Vec2{0.5f, 0}));
}

TEST_F(TitleScreenTest, TitleDropsInAndPulsesStartSlidesInPalmSways) {
    launch();
    engine::Node* intro = title();
    engine::Node* shown = titleImage(intro);
    engine::Node* start = startItem(intro);
    engine::Node* palm = findImage(intro, "palmboom.png");
    ASSERT_TRUE(shown != nullptr && start != nullptr && palm != nullptr);
    EXPECT_AT(shown, -160, 400);
    // The button's position is relative to its menu, which stands at {240, 144}; it therefore ends
    // at x 0 and not at 240.
    EXPECT_AT(start, -320, 96);

    advance(15); // 0.25 s: the button moves at an even pace
    EXPECT_AT(start, -160, 96);
    advance(15); // 0.5 s
    EXPECT_AT(shown, 160, 400);
    EXPECT_AT(start, 0, 96);

    // The pulse repeats every 4.3 s (1.0 s up to 1.05, 3.3 s back), the sway every 8 s (to 5
    // degrees, then to -10 degrees, 4 s each).
    const struct {
        float second;
        float titleScale;
        float palmSkewX;
    } timeline[] = {
        {1.0f, 1.05f, 1.25f},
        {2.65f, 1.025f, 3.3125f},
        {4.0f, 1.05f - 0.05f * 3.0f / 3.3f, 5},
        {4.3f, 1.0f, 3.875f},
        {5.3f, 1.05f, 0.125f},
        {8.0f, 1.05f - 0.05f * 2.7f / 3.3f, -10},
        {8.6f, 1.0f, -7.75f},
        {12.0f, 1.05f - 0.05f * 2.4f / 3.3f, 5},
    };
    // The 30 frames above have already used 0.5 s, and each step advances only the difference to
    // the next moment.
    float now = 0.5f;
    for (const auto& moment : timeline) {
        advanceSeconds(moment.second - now);
        now = moment.second;
        EXPECT_NEAR(shown->getScaleX(), moment.titleScale, NEAR) << "at " << now << " s";
        EXPECT_NEAR(shown->getScaleY(), moment.titleScale, NEAR) << "at " << now << " s";
        EXPECT_NEAR(palm->getSkewX(), moment.palmSkewX, 0.05f) << "at " << now << " s";
        EXPECT_EQ(palm->getSkewY(), 0) << "at " << now << " s";
    }
    // Unlike the swell and the sway, the two moves happen once, so both nodes are still in place
    // after 12 s.
    EXPECT_AT(shown, 160, 400);
    EXPECT_AT(start, 0, 96);
}

TEST_F(TitleScreenTest, MusicLoopsAndParticleStreamRunsBehindThePalm) {
    launch();
    EXPECT_EQ(menutest::musicStarted(), std::vector<std::string>{"tafels3.mp3 (loop)"});

    const std::vector<engine::Node*> streams = childrenOfType(title(), "ParticleSystem");
    ASSERT_EQ(streams.size(), 1u);
    auto* stream = static_cast<engine::ParticleSystem*>(streams[0]);
    EXPECT_EQ(stream->getLocalZOrder(), 11);
    EXPECT_EQ(stream->getTotalParticles(), 70);
    // 70 particles at 17.5 a second correspond to a life of 4 s.
    EXPECT_FLOAT_EQ(stream->getEmissionRate(), 17.5f);
    EXPECT_EQ(stream->getPosition(), (engine::Vec2{160, 240}));
    // A variance of 240 around y 240 spreads the source over the whole height, from 0 to 480.
    EXPECT_EQ(stream->getPositionVariance(), (engine::Vec2{0, 240}));
    EXPECT_EQ(stream->getDuration(), engine::ParticleSystem::DURATION_ENDLESS);
    EXPECT_TRUE(stream->isBlendAdditive());
    ASSERT_NE(stream->getTexture(), nullptr);

    int most = 0;
    // Eight seconds are twice a particle's life, so the stream has had time to fill up.
    for (int frame = 0; frame < 8 * 60; ++frame) {
        advance(1);
        most = std::max(most, stream->getParticleCount());
    }
    EXPECT_LE(most, 70);
    EXPECT_GE(most, 60) << "17.5 a second living about 4 s fill most of the 70";
}

TEST_F(TitleScreenTest, EveryCreationReportsTheTitleAchievementBeforeAnythingElse) {
    launch();
    EXPECT_EQ(serviceCalls(), std::vector<std::string>{TITLE_ACHIEVEMENT});
    // The launch logs "HD" just before it builds the title; the title's own first log line is the
    // language look-up for its image.
    const int launchDone = logIndex("HD", 0, true);
    const int reported = logIndex(RecordingGameServices::LOG_PREFIX, launchDone);
    const int titleLanguage = logIndex("Language string", launchDone);
    ASSERT_GE(launchDone, 0);
    // Directly after the launch line means that building the title logs nothing before the call.
    EXPECT_EQ(reported, launchDone + 1);
    EXPECT_GT(titleLanguage, reported);

    clearServiceCalls();
    // Creating the layer is enough, without showing it, and the achievement is reported again: it
    // is not held back to once per run.
    engine::Ref* another = RekenIntro::create();
    ASSERT_NE(another, nullptr);
    EXPECT_EQ(serviceCalls(), std::vector<std::string>{TITLE_ACHIEVEMENT});
    EXPECT_EQ(menutest::musicStarted(),
              (std::vector<std::string>{"tafels3.mp3 (loop)", "tafels3.mp3 (loop)"}))
        << "each creation starts the music again";
}

TEST_F(TitleScreenTest, TitleAchievementComesFirstAlsoWhenNothingElseCanBeBuilt) {
    // Has to be set before the launch, which builds the title straight away.
    assetsRoot = dataDir; // no images, fonts or sounds at all
    launch();
    const int launchDone = logIndex("HD", 0, true);
    ASSERT_GE(launchDone, 0);
    // Keeps the two look-ups below within the log.
    ASSERT_GT(static_cast<int>(logLines().size()), launchDone + 2);
    EXPECT_EQ(logLines()[launchDone + 1], RecordingGameServices::LOG_PREFIX + TITLE_ACHIEVEMENT);
    // The sign-in picture is the first thing the title fails to load, so the report precedes even
    // the first image.
    EXPECT_NE(logLines()[launchDone + 2].find("androidsignin.png"), std::string::npos)
        << "the first missing image comes after: " << logLines()[launchDone + 2];
    EXPECT_NE(title(), nullptr) << "a title without images is still a title screen";
}

TEST_F(TitleScreenTest, StartSignsInThenReportsTheStartAchievementAndFadesToTheLevelSelection) {
    launch();
    // The button slides in for 0.5 s and can be tapped at its place only after that.
    advanceSeconds(0.5f);
    clearServiceCalls();
    clearLog();
    tap(START_BUTTON);
    EXPECT_EQ(serviceCalls(), (std::vector<std::string>{SIGN_IN, START_ACHIEVEMENT}));
    EXPECT_GT(logIndex("Fade klaar"),
              logIndex(RecordingGameServices::LOG_PREFIX + START_ACHIEVEMENT));

    // Read before settle, as the fade is gone once the level selection runs.
    engine::TransitionFade* fade = menutest::currentFade();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    EXPECT_NE(menutest::incomingLayer("RekenSelectLevel"), nullptr);
    settle();
    EXPECT_NE(layer("RekenSelectLevel"), nullptr);
    EXPECT_TRUE(logged("Dealloc")) << "the title layer is gone with its scene";
    // The events go back to the launch, so this covers the title's whole life and its end.
    for (const engine::AudioEvent& event : engine::AudioEngine::getInstance().events()) {
        EXPECT_NE(event.kind, engine::AudioEvent::Kind::StopMusic)
            << "the title leaves the music playing";
    }
}

// The places are those of the three items in the layout test. Signing in here makes that one call
// only, without the achievement that the start button adds.
TEST_F(TitleScreenTest, GameServiceButtonsCallTheirServiceAndStay) {
    launch();
    const struct {
        engine::Vec2 at;
        const char* logLine;
        const char* call;
    } buttons[] = {
        {{190, 450}, "NativeUtils::signIn() aangeroepen -- ", "signIn()"},
        {{290, 450}, "NativeUtils::showLeaderboards() aangeroepen -- ", "showLeaderboards()"},
        {{240, 450}, "NativeUtils::showAchievements() aangeroepen -- ", "showAchievements()"}};
    for (const auto& button : buttons) {
        clearServiceCalls();
        clearLog();
        tap(button.at);
        EXPECT_EQ(serviceCalls(), std::vector<std::string>{button.call});
        // The index of the line is kept so that the service call can be required on the very next
        // one.
        const int said = logIndex(button.logLine, 0, true);
        EXPECT_GE(said, 0) << button.logLine;
        EXPECT_EQ(logIndex(RecordingGameServices::LOG_PREFIX), said + 1)
            << "logged before the call";
        // No fade means that the title screen stays, which also leaves the next button there to
        // tap.
        EXPECT_EQ(menutest::currentFade(), nullptr);
    }
}

TEST_F(TitleScreenTest, MenuButtonOfTheLevelSelectionRebuildsTheWholeTitle) {
    launch();
    openLevelSelectionFromTitle();
    // The first title has already started the music; without this its event would be counted with
    // that of the new title.
    engine::AudioEngine::getInstance().clearEvents();
    clearServiceCalls();
    tap(MENU_BUTTON);

    engine::Node* intro = menutest::incomingLayer("RekenIntro");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(serviceCalls(), std::vector<std::string>{TITLE_ACHIEVEMENT});
    EXPECT_EQ(menutest::musicStarted(), std::vector<std::string>{"tafels3.mp3 (loop)"});
    engine::Node* shown = titleImage(intro);
    engine::Node* start = startItem(intro);
    ASSERT_TRUE(shown != nullptr && start != nullptr);
    // Both are back at their starting places, so the new title plays its entrance from the
    // beginning.
    EXPECT_AT(shown, -160, 400);
    EXPECT_AT(start, -320, 96);
    advance(15);
    EXPECT_AT(start, -160, 96);
    settle();
    // The layer examined during the fade is the one that stays, so the pointers found in it can
    // still be used.
    ASSERT_EQ(layer("RekenIntro"), intro);
    // Gives the drop its full 0.5 s however many frames settle has run.
    advanceSeconds(0.5f);
    EXPECT_AT(shown, 160, 400);
    EXPECT_AT(start, 0, 96);

    // Pressed again, it signs in again before the achievement: the game keeps no signed-in state.
    clearServiceCalls();
    tap(START_BUTTON);
    EXPECT_EQ(serviceCalls(), (std::vector<std::string>{SIGN_IN, START_ACHIEVEMENT}));
}

} // namespace
