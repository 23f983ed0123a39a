/*
 * Opens the level selection, ten pages of nine tiles, and checks its layout, paging, locking and
 * the start of a level. Taps go in at screen coordinates, and the helpers then wait 1.2 s so that
 * positions are compared after the slides have ended. The paging tests share one description of a
 * page at rest, while tests of a scene change look at the incoming layer during the fade. Progress
 * is read when the tiles are built, so a test that wants it drawn must store it before the screen
 * opens.
 */
#include "MenuTestSupport.h"
#include "game/LevelCatalogue.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Array.h"
#include "engine/scene/ParticleSystem.h"
#include "game/RekenSelectLevel.h"
#include "game/Status.h"

namespace {

using menutest::childrenOfType;
using menutest::childrenWhere;
using menutest::effectsPlayed;
using menutest::imageOf;
using menutest::spritesWithImage;
using menutest::textOf;

// Largest accepted difference for positions and scales that running actions have computed in
// floats.
constexpr float NEAR = 0.01f;
// Slots run row by row from the top left, indexed by (level - 1) % 9: level 11 gives index 1, the
// middle of the top row.
const engine::Vec2 SLOTS[9] = {{60, 350},  {160, 350}, {260, 350}, {60, 250}, {160, 250},
                               {260, 250}, {60, 150},  {160, 150}, {260, 150}};
// Tiles are 100 wide, so one centred 160 beyond either edge of the 320 wide screen is wholly out
// of sight.
const engine::Vec2 WAITING_RIGHT{480, 240};
const engine::Vec2 GONE_LEFT{-160, 240};
// Inside the arrows' images (48 wide) but off the tiles beside them.
const engine::Vec2 PREVIOUS_ARROW{5, 240};
// The next arrow is centred on 320 and reaches left to 296, while the right column of tiles ends
// at 310, so 315 hits the arrow alone. On the other side the arrow reaches 24 and the tiles begin
// at 10, hence 5.
const engine::Vec2 NEXT_ARROW{315, 240};
constexpr int TAG_STARS_TOTAL = RekenSelectLevel::TAG_STARS_TOTAL;
constexpr int TAG_POINTS_TOTAL = RekenSelectLevel::TAG_POINTS_TOTAL;

::testing::AssertionResult isAt(const engine::Node* node, engine::Vec2 expected) {
    // A missing node becomes a failure with a message, so callers can pass the result of a lookup
    // without checking it first.
    if (node == nullptr) {
        return ::testing::AssertionFailure() << "no node";
    }
    const engine::Vec2 p = node->getPosition();
    // Each axis is compared by itself, so the tolerance is a small square around the expected
    // point.
    if (std::fabs(p.x - expected.x) > NEAR || std::fabs(p.y - expected.y) > NEAR) {
        return ::testing::AssertionFailure() << "at (" << p.x << ", " << p.y << "), expected ("
                                             << expected.x << ", " << expected.y << ")";
    }
    return ::testing::AssertionSuccess();
}

class LevelSelectionTest : public MenuFixture {
protected:
    // The cast is unchecked and a missing layer stays null; the helpers below dereference the
    // result, so the selection must be open before they are used.
    RekenSelectLevel* selection() const {
        return static_cast<RekenSelectLevel*>(layer("RekenSelectLevel"));
    }
    // Turns a missing array into null, but passes the index on unchecked; the cast relies on the
    // array holding nodes.
    static engine::Node* entry(engine::Array* array, int index) {
        return array != nullptr ? static_cast<engine::Node*>(array->objectAtIndex(index)) : nullptr;
    }
    // Levels count from 1 and the array from 0, so level 12 is entry 11.
    engine::Node* tileOf(int level) const {
        return entry(selection()->getLevelsArray(), level - 1);
    }
    engine::Node* previousArrow() const { return entry(selection()->getControlsArray(), 0); }
    engine::Node* nextArrow() const { return entry(selection()->getControlsArray(), 1); }

    // Opens the selection from the title and waits until every tile and arrow has come to rest.
    void openAndRest() {
        openLevelSelectionFromTitle();
        // A page change needs most of this time: the new page waits 0.6 s before it springs in,
        // and measuring earlier would catch tiles in motion.
        advanceSeconds(1.2f);
    }
    void tapAndRest(engine::Vec2 at) {
        tap(at);
        advanceSeconds(1.2f);
    }

    // Tiles of the page on show rest in their slots, those of pages before it left to the left,
    // those after it wait on the right; the arrows and indicators match the page.
    void expectPageShown(int page) {
        // A fatal failure leaves this helper but not the calling test, which goes on with its next
        // step.
        ASSERT_EQ(selection()->getHuidigePagina(), page);
        for (int level = 1; level <= LevelCatalogue::LEVEL_COUNT; ++level) {
            // Integer division groups the levels by nine: level 9 gives 8 / 9 + 1 = 1 and level 10
            // gives 9 / 9 + 1 = 2.
            const int tilePage = (level - 1) / 9 + 1;
            // With page 2 on show, level 5 is gone to the left, level 10 rests in the first slot
            // and level 19 waits on the right.
            const engine::Vec2 expected = tilePage == page  ? SLOTS[(level - 1) % 9]
                                          : tilePage < page ? GONE_LEFT
                                                            : WAITING_RIGHT;
            EXPECT_TRUE(isAt(tileOf(level), expected)) << "level " << level << " on page " << page;
        }
        // An arrow that leads nowhere is parked 80 further out: the previous one at -80 on page 1,
        // the next one at 400 on page 10.
        EXPECT_TRUE(
            isAt(previousArrow(), page == 1 ? engine::Vec2{-80, 240} : engine::Vec2{0, 240}));
        EXPECT_TRUE(
            isAt(nextArrow(), page == 10 ? engine::Vec2{400, 240} : engine::Vec2{320, 240}));
        engine::Array* indicators = selection()->getPageArray();
        ASSERT_EQ(indicators->count(), 10u);
        // All ten are compared, so a second highlighted indicator fails as surely as a missing
        // one.
        for (int j = 0; j < 10; ++j) {
            EXPECT_EQ(imageOf(entry(indicators, j)),
                      j + 1 == page ? "pagina.png" : "paginazwart.png")
                << "indicator " << j + 1 << " on page " << page;
        }
    }

    // Counts exact name matches among the effects recorded since the events were last cleared.
    int countEffect(const std::string& name) const {
        const std::vector<std::string> played = effectsPlayed();
        return static_cast<int>(std::count(played.begin(), played.end(), name));
    }
};

TEST_F(LevelSelectionTest, FreshInstallOpensOnPageOneWithOnlyLevelOneUnlocked) {
    launch();
    openAndRest();
    EXPECT_TRUE(logged("UnlockLevel in selectlevel 1"));
    expectPageShown(1);

    engine::Node* first = tileOf(1);
    EXPECT_EQ(imageOf(first), "levelschild.png");
    EXPECT_EQ(first->getLocalZOrder(), 100);
    // Child order matters here: the level number comes first and the high score second.
    const std::vector<engine::Node*> labels = childrenOfType(first, "BitmapFontLabel");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(textOf(labels[0]), "1");
    EXPECT_EQ(labels[0]->getPosition(), (engine::Vec2{50, 75}));
    EXPECT_FLOAT_EQ(labels[0]->getScale(), 0.7f);
    EXPECT_EQ(textOf(labels[1]), "0") << "the high score of a level never played";
    EXPECT_EQ(labels[1]->getPosition(), (engine::Vec2{50, 25}));
    EXPECT_FLOAT_EQ(labels[1]->getScale(), 1.2f);
    EXPECT_EQ(spritesWithImage(first, "sterleeg50.png").size(), 3u);
    EXPECT_TRUE(spritesWithImage(first, "lock150.png").empty());

    // A locked tile has no labels at all, so neither its number nor a score shows; the lock sits
    // at its centre, above the stars.
    for (int level = 2; level <= LevelCatalogue::LEVEL_COUNT; ++level) {
        engine::Node* locked = tileOf(level);
        EXPECT_EQ(imageOf(locked), "levelschildzwart.png") << "level " << level;
        EXPECT_TRUE(childrenOfType(locked, "BitmapFontLabel").empty()) << "level " << level;
        EXPECT_EQ(spritesWithImage(locked, "sterleeg50.png").size(), 3u) << "level " << level;
        const std::vector<engine::Node*> lock = spritesWithImage(locked, "lock150.png");
        ASSERT_EQ(lock.size(), 1u) << "level " << level;
        EXPECT_EQ(lock[0]->getPosition(), (engine::Vec2{50, 50}));
        EXPECT_EQ(lock[0]->getLocalZOrder(), 15);
    }
    // The maximum is three stars for each of the 90 levels.
    EXPECT_EQ(textOf(selection()->getChildByTag(TAG_STARS_TOTAL)), "0/270");
    EXPECT_EQ(textOf(selection()->getChildByTag(TAG_POINTS_TOTAL)), "Total: 0");
}

TEST_F(LevelSelectionTest, OpensOnThePageOfTheLevelAfterTheLastOneChosen) {
    const struct {
        int lastChosen;
        // The page is that of lastChosen + 1: 8 leads to level 9 on page 1, and 9 to level 10 on
        // page 2. After 90 there is no next level, so the last page stays.
        int page;
    } cases[] = {{0, 1}, {8, 1}, {9, 2}, {17, 2}, {45, 6}, {80, 9}, {81, 10}, {89, 10}, {90, 10}};
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE("last chosen level " + std::to_string(c.lastChosen));
        status()->setStartLevel(c.lastChosen);
        // The page is picked when the screen opens, so each row needs a new scene; settle lets the
        // change finish before the layer is looked up.
        engine::SceneManager::getInstance().replaceScene(RekenSelectLevel::scene());
        settle();
        advanceSeconds(1.2f);
        expectPageShown(c.page);
        EXPECT_EQ(status()->getStartLevel(), c.lastChosen) << "opening chooses nothing";
    }
}

TEST_F(LevelSelectionTest, TitleFollowsTheLanguage) {
    const struct {
        const char* language;
        // A language without its own title image, such as fr, gets the English one.
        const char* image;
    } cases[] = {{"nl", "titel_nl.png"}, {"es", "titel_es.png"}, {"fr", "titel_en.png"}};
    for (const auto& c : cases) {
        launch(c.language);
        openLevelSelectionFromTitle();
        // Searching by prefix finds a title in any language, so a second title or one in the wrong
        // language is caught too.
        const std::vector<engine::Node*> titles = childrenWhere(
            selection(), [](const engine::Node* n) { return imageOf(n).rfind("titel_", 0) == 0; });
        ASSERT_EQ(titles.size(), 1u) << c.language;
        EXPECT_EQ(imageOf(titles[0]), c.image) << c.language;
        EXPECT_EQ(titles[0]->getPosition(), (engine::Vec2{190, 440}));
        EXPECT_EQ(titles[0]->getLocalZOrder(), 5);
    }
}

TEST_F(LevelSelectionTest, ScreenLayoutMusicAndBackgroundParticles) {
    launch();
    // Drops what the launch and the title screen played, so the music check sees this screen's
    // track alone.
    engine::AudioEngine::getInstance().clearEvents();
    openLevelSelectionFromTitle();
    RekenSelectLevel* screen = selection();
    EXPECT_EQ(menutest::musicStarted(), std::vector<std::string>{"tafels3.mp3 (loop)"});

    const std::vector<engine::Node*> background = spritesWithImage(screen, "levelback.png");
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(background[0]->getPosition(), (engine::Vec2{160, 240}));
    EXPECT_EQ(background[0]->getLocalZOrder(), 0);
    const std::vector<engine::Node*> starIcon = spritesWithImage(screen, "ster50.png");
    ASSERT_EQ(starIcon.size(), 1u);
    EXPECT_EQ(starIcon[0]->getPosition(), (engine::Vec2{110, 90}));
    EXPECT_EQ(starIcon[0]->getLocalZOrder(), 1);

    const std::vector<engine::Node*> menus = childrenOfType(screen, "Menu");
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]->getLocalZOrder(), 100);
    EXPECT_EQ(menus[0]->getPosition(), (engine::Vec2{0, 0}));
    ASSERT_EQ(menus[0]->getChildren().size(), 1u);
    auto* menuButton = dynamic_cast<engine::ImageMenuItem*>(menus[0]->getChildren()[0]);
    ASSERT_NE(menuButton, nullptr);
    EXPECT_EQ(menuButton->getNormalImageName(), "menu.png");
    EXPECT_EQ(menuButton->getPressedImageName(), "menu_zwart.png");
    EXPECT_EQ(menuButton->getPosition(), MENU_BUTTON);
    EXPECT_FLOAT_EQ(menuButton->getScale(), 0.5f);

    const struct {
        int tag;
        engine::Vec2 at;
        int z;
    } totals[] = {{TAG_STARS_TOTAL, {180, 90}, 200}, {TAG_POINTS_TOTAL, {160, 67}, 500}};
    for (const auto& total : totals) {
        engine::Node* label = screen->getChildByTag(total.tag);
        ASSERT_TRUE(menutest::hasType(label, "BitmapFontLabel")) << total.tag;
        EXPECT_EQ(label->getPosition(), total.at);
        EXPECT_EQ(label->getLocalZOrder(), total.z);
        EXPECT_FLOAT_EQ(label->getScale(), 0.5f);
    }

    engine::Array* arrows = screen->getControlsArray();
    ASSERT_EQ(arrows->count(), 2u);
    EXPECT_EQ(imageOf(previousArrow()), "vorigepagina.png");
    EXPECT_EQ(imageOf(nextArrow()), "volgendepagina.png");
    EXPECT_EQ(previousArrow()->getLocalZOrder(), 600);
    EXPECT_EQ(nextArrow()->getLocalZOrder(), 600);
    for (int j = 0; j < 10; ++j) {
        engine::Node* indicator = entry(screen->getPageArray(), j);
        ASSERT_NE(indicator, nullptr);
        // The row runs from x = 110 for the first page to 245 for the tenth.
        EXPECT_EQ(indicator->getPosition(), (engine::Vec2{110.0f + 15.0f * j, 410}));
        EXPECT_EQ(indicator->getLocalZOrder(), 100);
    }
    EXPECT_EQ(screen->getLevelsArray()->count(), 90u);

    const std::vector<engine::Node*> systems = childrenOfType(screen, "ParticleSystem");
    ASSERT_EQ(systems.size(), 1u);
    auto* particles = static_cast<engine::ParticleSystem*>(systems[0]);
    EXPECT_EQ(particles->getLocalZOrder(), 1);
    EXPECT_EQ(particles->getTotalParticles(), 70);
    // 70 particles spread over a mean life of 4 s give 17.5 a second, which keeps the system about
    // full.
    EXPECT_FLOAT_EQ(particles->getEmissionRate(), 17.5f);
    EXPECT_EQ(particles->getPosition(), (engine::Vec2{160, 240}));
    // A variance equal to the centre spreads the particles from 0 to 320 and from 0 to 480, the
    // whole screen.
    EXPECT_EQ(particles->getPositionVariance(), (engine::Vec2{160, 240}));
    EXPECT_EQ(particles->getDuration(), engine::ParticleSystem::DURATION_ENDLESS);
    EXPECT_EQ(particles->getGravity(), (engine::Vec2{0, 0}));
    // Collecting the values in vectors compares them in one go, so both lists must keep the same
    // order. The expected numbers have exact float forms, so plain equality works.
    EXPECT_EQ(
        (std::vector<float>{
            particles->getAngle(), particles->getAngleVariance(), particles->getSpeed(),
            particles->getSpeedVariance(), particles->getRadialAcceleration(),
            particles->getRadialAccelerationVariance(), particles->getTangentialAcceleration(),
            particles->getTangentialAccelerationVariance(), particles->getLife(),
            particles->getLifeVariance(), particles->getStartSpin(), particles->getEndSpin(),
            particles->getEndSpinVariance(), particles->getStartSize(),
            particles->getStartSizeVariance(), particles->getEndSize()}),
        (std::vector<float>{90, 360, 16, 5, -12, 0, -10, 16, 4, 1, 0, 0, 0, 20, 50,
                            engine::ParticleSystem::END_SIZE_KEEPS_START_SIZE}));
    // Unpacks a colour into a vector that GoogleTest can compare and print.
    const auto rgba = [](engine::Color4F c) { return std::vector<float>{c.r, c.g, c.b, c.a}; };
    EXPECT_EQ(rgba(particles->getStartColor()), (std::vector<float>{1, 1, 0, 1}));
    EXPECT_EQ(rgba(particles->getStartColorVariance()), (std::vector<float>{0.5f, 0.5f, 0, 1}));
    EXPECT_EQ(rgba(particles->getEndColor()), (std::vector<float>{1, 1, 0.5f, 1}));
    EXPECT_EQ(rgba(particles->getEndColorVariance()), (std::vector<float>{0, 0.1f, 0.1f, 0.2f}));
    EXPECT_TRUE(particles->isBlendAdditive());
    EXPECT_TRUE(particles->isAutoRemoveOnFinish());
    ASSERT_NE(particles->getTexture(), nullptr);
}

TEST_F(LevelSelectionTest, LitStarsGlowWithPeriodsDrawnOnceEachAndTotalsCountEveryLevel) {
    launch();
    // Stored before the tap on start, because the tiles take their stars and scores while the
    // screen is being built.
    status()->setAantalStarsLevel(1, 2);
    status()->setHighScoreLevel(1, 250);
    status()->setAantalStarsLevel(2, 3); // a locked level shows none of its stars
    advanceSeconds(0.5f);
    // r = 10 gives 0.5 s, r = 19 gives 1.4 s: the draw is taken modulo 10.
    ScriptedRandom random({10, 19});
    tap(START_BUTTON);
    // Fetched during the fade, with no frame stepped yet, so the glows are still at scale 1 and
    // the timeline below can count from 0.
    auto* screen = static_cast<RekenSelectLevel*>(menutest::incomingLayer("RekenSelectLevel"));
    ASSERT_NE(screen, nullptr);
    // Level 2 has three stars stored but is locked, so it takes no draw; both belong to level 1.
    EXPECT_EQ(random.draws(), 2u) << "one draw for each lit star";

    engine::Node* first = entry(screen->getLevelsArray(), 0);
    // The prefix matches glows, lit stars and empty stars alike, which gives two pairs and one
    // empty star.
    const std::vector<engine::Node*> stars =
        childrenWhere(first, [](const engine::Node* n) { return imageOf(n).find("ster") == 0; });
    const struct {
        const char* image;
        // Each glow shares the position and z-order of its star and comes just before it among the
        // children.
        engine::Vec2 at;
    } expected[] = {{"sterglow50.png", {25, 57}},
                    {"ster50.png", {25, 57}},
                    {"sterglow50.png", {50, 53}},
                    {"ster50.png", {50, 53}},
                    {"sterleeg50.png", {75, 57}}};
    ASSERT_EQ(stars.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(imageOf(stars[i]), expected[i].image) << i;
        EXPECT_EQ(stars[i]->getPosition(), expected[i].at) << i;
        EXPECT_EQ(stars[i]->getLocalZOrder(), 10) << i;
    }
    const std::vector<engine::Node*> labels = childrenOfType(first, "BitmapFontLabel");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(textOf(labels[1]), "250");
    engine::Node* lockedTile = entry(screen->getLevelsArray(), 1);
    EXPECT_EQ(spritesWithImage(lockedTile, "sterleeg50.png").size(), 3u);
    EXPECT_TRUE(spritesWithImage(lockedTile, "ster50.png").empty());

    // Entries 0 and 2 are the glows of the first and second star; entry 1 is the first star
    // itself.
    engine::Node* fastGlow = stars[0];
    engine::Node* slowGlow = stars[2];
    // A glow grows from 1 to 1.2 in its first period, then swings between 0.8 and 1.2, one period
    // each way. At frame 84 the fast one is 0.4 s into its second growth: 0.8 + 0.4 * 0.8 = 1.12.
    // At frame 168 it is 0.3 s into its third shrink: 1.2 - 0.4 * 0.6 = 0.96.
    const struct {
        int frames;
        float fast;
        float slow;
    } timeline[] = {
        {0, 1.0f, 1.0f},
        {30, 1.2f, 1.0f + 0.2f * 0.5f / 1.4f},  // 0.5 s: the fast glow is at its largest
        {60, 0.8f, 1.0f + 0.2f / 1.4f},         // 1.0 s: and at its smallest
        {84, 0.8f + 0.4f * 0.4f / 0.5f, 1.2f},  // 1.4 s: the slow glow is at its largest
        {168, 1.2f - 0.4f * 0.3f / 0.5f, 0.8f}, // 2.8 s: the slow one at its smallest
    };
    int frame = 0;
    for (const auto& moment : timeline) {
        // The table holds frames since the start, so the difference is stepped: 0, 30, 30, 24 and
        // 84.
        advance(moment.frames - frame);
        frame = moment.frames;
        EXPECT_NEAR(fastGlow->getScale(), moment.fast, NEAR) << "frame " << frame;
        EXPECT_NEAR(slowGlow->getScale(), moment.slow, NEAR) << "frame " << frame;
        EXPECT_FLOAT_EQ(stars[1]->getScale(), 1.0f) << "the star itself does not pulse";
    }
    // 2 + 3: the total includes the stars of locked level 2, although its tile hides them.
    EXPECT_EQ(textOf(screen->getChildByTag(TAG_STARS_TOTAL)), "5/270");
    EXPECT_EQ(textOf(screen->getChildByTag(TAG_POINTS_TOTAL)), "Total: 250");
}

TEST_F(LevelSelectionTest, LockedTilePlaysTikAndDoesNothingElse) {
    launch();
    openAndRest();
    // Cleared after the screen has come to rest, so whatever is recorded next comes from the tap.
    engine::AudioEngine::getInstance().clearEvents();
    clearServiceCalls();
    tap(SLOTS[1]); // level 2
    // The size is asserted first because the next line takes a reference to the first event.
    ASSERT_EQ(engine::AudioEngine::getInstance().events().size(), 1u);
    const engine::AudioEvent& tik = engine::AudioEngine::getInstance().events()[0];
    EXPECT_EQ(tik.kind, engine::AudioEvent::Kind::PlayEffect);
    EXPECT_EQ(tik.name, "tik.wav");
    EXPECT_FALSE(tik.loop);
    EXPECT_EQ((std::vector<float>{tik.pitch, tik.pan, tik.gain}), (std::vector<float>{1, 0, 1}));
    EXPECT_TRUE(logged("GekozenTegel 2"));
    EXPECT_EQ(serviceCalls(), std::vector<std::string>{});
    // The start level is still 0, so a refused tap does not change which page opens next time.
    EXPECT_EQ(status()->getStartLevel(), 0);
    EXPECT_EQ(menutest::currentFade(), nullptr);
    advanceSeconds(1.2f);
    expectPageShown(1);
}

TEST_F(LevelSelectionTest, TapOnTheEdgeTwoTilesShareGoesToTheHigherLevel) {
    launch();
    openAndRest();
    clearLog();
    // Level 1 spans x from 10 to 110 and level 2 from 110 to 210, so both contain this point, yet
    // one tile alone may react.
    tap({110, 350}); // the right edge of level 1 and the left edge of level 2
    EXPECT_TRUE(logged("GekozenTegel 2"));
    EXPECT_FALSE(logged("GekozenTegel 1"));
    EXPECT_EQ(menutest::currentFade(), nullptr) << "level 2 is locked";
}

TEST_F(LevelSelectionTest, TapsOnEmptyBackgroundPlayNothing) {
    launch();
    openAndRest();
    engine::AudioEngine::getInstance().clearEvents();
    clearLog();
    // The tiles cover y from 100 to 400, so these points lie below or above them, and they miss
    // the arrows at y = 240 as well.
    const engine::Vec2 empty[] = {{160, 30}, {300, 440}, {160, 420}, {30, 60}};
    for (engine::Vec2 at : empty) {
        tap(at);
    }
    // Shows that all four taps reached the screen; without it the silence checked below could mean
    // that no touch arrived.
    EXPECT_EQ(countLogged("Touch "), 4);
    EXPECT_EQ(engine::AudioEngine::getInstance().events().size(), 0u);
    EXPECT_FALSE(logged("GekozenTegel"));
    EXPECT_EQ(menutest::currentFade(), nullptr);
}

TEST_F(LevelSelectionTest, UnlockedTileStartsItsLevelThroughAFade) {
    launch();
    openAndRest();
    engine::AudioEngine::getInstance().clearEvents();
    clearServiceCalls();
    tap(SLOTS[0]);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"tik.wav"});
    EXPECT_TRUE(logged("GekozenTegel 1"));
    EXPECT_EQ(status()->getStartLevel(), 1);
    // Choosing a level submits its number, not a score, to the level leaderboard.
    EXPECT_EQ(serviceCalls(),
              std::vector<std::string>{std::string("submitScore(") + LEADERBOARD_LEVEL + ",1)"});
    engine::TransitionFade* fade = menutest::currentFade();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    // The level's layer already exists while the fade runs; settle then completes the change and
    // makes it the current scene.
    EXPECT_NE(menutest::incomingLayer("RekenTafelLayer"), nullptr);
    settle();
    EXPECT_NE(layer("RekenTafelLayer"), nullptr);
}

TEST_F(LevelSelectionTest, DoLevelAsksForTheUnlockLevelAtTheMomentOfChoosing) {
    launch();
    openAndRest();
    // Tile 3 was built as locked and is not redrawn, so the calls below show that the decision
    // rests on the stored unlock level and not on the tile.
    ASSERT_TRUE(status()->setUnlockLevel(3)); // after the tiles were drawn
    clearServiceCalls();
    // The refused level goes first, while no fade is running; after level 3 was chosen, the check
    // for no fade could not hold.
    selection()->doLevel(4);
    EXPECT_EQ(status()->getStartLevel(), 0);
    EXPECT_EQ(serviceCalls(), std::vector<std::string>{});
    EXPECT_EQ(menutest::currentFade(), nullptr);

    selection()->doLevel(3);
    EXPECT_EQ(status()->getStartLevel(), 3);
    EXPECT_EQ(serviceCalls(),
              std::vector<std::string>{std::string("submitScore(") + LEADERBOARD_LEVEL + ",3)"});
    EXPECT_NE(menutest::incomingLayer("RekenTafelLayer"), nullptr);
}

TEST_F(LevelSelectionTest, ArrowsPageForwardToTheLastPageAndBack) {
    launch();
    openAndRest();
    engine::AudioEngine::getInstance().clearEvents();

    tap(NEXT_ARROW);
    // Stops between two phases: after 0.55 s the old page is out, and the new one has 0.05 s left
    // to wait.
    advanceSeconds(0.55f);
    // The old page has left; the new one waits 0.6 s before it springs in.
    for (int level = 1; level <= 18; ++level) {
        EXPECT_TRUE(isAt(tileOf(level), level <= 9 ? GONE_LEFT : WAITING_RIGHT))
            << "level " << level;
    }
    // Completes the 1.2 s that a page change is given elsewhere.
    advanceSeconds(0.65f);
    expectPageShown(2);
    for (int page = 3; page <= 10; ++page) {
        tapAndRest(NEXT_ARROW);
        expectPageShown(page);
    }
    tapAndRest(PREVIOUS_ARROW);
    expectPageShown(9);
    // Levels 82 to 90 make up page 10. They return to the side they came from, ready to slide in
    // again on the next step forward.
    for (int level = 82; level <= 90; ++level) {
        EXPECT_TRUE(isAt(tileOf(level), WAITING_RIGHT))
            << "a page left backward waits on the right";
    }
    // One tap to page 2, eight more to page 10 and one back make ten, each with a single tick.
    EXPECT_EQ(countEffect("tik.wav"), 10);
    EXPECT_FALSE(logged("GekozenTegel"));
}

TEST_F(LevelSelectionTest, ArrowsSlidingOutOfViewOnlyTick) {
    launch();
    openAndRest();
    tapAndRest(NEXT_ARROW);
    engine::AudioEngine::getInstance().clearEvents();
    clearLog();
    // The first tap leads to page 1 and sends this arrow away; no time is stepped between the
    // taps, so the second one still finds it.
    tap(PREVIOUS_ARROW);
    tap(PREVIOUS_ARROW); // the arrow is still sliding away: hit, but page 1 has no page before it
    EXPECT_EQ(countEffect("tik.wav"), 2);
    advanceSeconds(1.2f);
    expectPageShown(1);

    // After level 80 comes 81, the last on page 9, so a single step forward reaches the final
    // page.
    status()->setStartLevel(80);
    engine::SceneManager::getInstance().replaceScene(RekenSelectLevel::scene());
    settle();
    advanceSeconds(1.2f);
    expectPageShown(9);
    engine::AudioEngine::getInstance().clearEvents();
    tap(NEXT_ARROW);
    tap(NEXT_ARROW); // page 10 has no page after it
    EXPECT_EQ(countEffect("tik.wav"), 2);
    advanceSeconds(1.2f);
    expectPageShown(10);
    EXPECT_FALSE(logged("GekozenTegel"));
    // A tap past the first or last page ends without the refusal message that a request from the
    // wrong page can log.
    EXPECT_FALSE(logged("Kan niet"));
}

TEST_F(LevelSelectionTest, PageRequestFromAnotherPageIsRefused) {
    launch();
    openAndRest();
    // Page 1 is on show, so a request from page 3 does not match. Forward it is dropped silently,
    // backward it logs the refusal, and the request from 1 to 1 names the right page but moves
    // nothing.
    selection()->vanPaginaNaarPagina(3, 4);
    EXPECT_FALSE(logged("Kan niet")) << "forward is ignored quietly";
    selection()->vanPaginaNaarPagina(3, 2);
    EXPECT_TRUE(logged("Kan niet van is atijd de huidige pagina als het goed is"));
    selection()->vanPaginaNaarPagina(1, 1);
    for (int level = 1; level <= 18; ++level) {
        // Checked before any time passes, so a slide that was started and would end in the same
        // place is noticed too.
        EXPECT_EQ(tileOf(level)->getNumberOfRunningActions(), 0u) << "level " << level;
    }
    advanceSeconds(1.2f);
    expectPageShown(1);
}

} // namespace
