/*
 * Steps the scene manager in fixed frames and checks when a fade lets scenes enter, leave and be
 * freed. The scenes count their own events in a shared map by name, and the fixture starts with
 * the old scene running and the new one only created. A test hands the new scene to a fade, passes
 * the fade to replaceScene and then drives everything through ticks, since nothing moves between
 * them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchListener.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"

using namespace engine;

namespace {

// A fade of 0.5 s takes 30 of these steps and reaches half time at the 15th.
constexpr float FRAME = 1.0f / 60.0f;

// What happened to each scene, by name, so it can be read after a scene is gone.
struct SceneLog {
    int enters = 0;
    int exits = 0;
    int frames = 0; // runs of its per-frame function
    bool destroyed = false;
};
// Reading a missing name creates its entry, so a destructor that runs after the map was cleared
// still has a place to write.
std::map<std::string, SceneLog> sceneLogs;

// A scene that logs its life and, like the game's screens, starts a per-frame function when
// it enters.
class LoggedScene : public Scene {
public:
    static LoggedScene* create(const std::string& name) {
        LoggedScene* scene = createAutoreleased<LoggedScene>();
        if (scene == nullptr) {
            return nullptr;
        }
        scene->name = name;
        // Starts a new record, because the same names are used again from case to case.
        sceneLogs[name] = {};
        return scene;
    }
    ~LoggedScene() override { sceneLogs[name].destroyed = true; }
    void onEnter() override {
        Scene::onEnter();
        ++sceneLogs[name].enters;
        // Started on entering, so the count tells how long the scene has been running, not how
        // long it has existed.
        schedule("frame", [this](float) { ++sceneLogs[name].frames; });
    }
    void onExit() override {
        Scene::onExit();
        ++sceneLogs[name].exits;
    }

    std::string name;
};

class TransitionFadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        sceneLogs.clear();
        old = LoggedScene::create("old");
        SceneManager::getInstance().runWithScene(old);
        next = LoggedScene::create("new");
    }
    void TearDown() override {
        TouchDispatcher::getInstance().reset();
        SceneManager::getInstance().reset();
    }

    static void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            SceneManager::getInstance().tick(FRAME);
        }
    }
    static Scene* running() { return SceneManager::getInstance().getRunningScene(); }

    LoggedScene* old = nullptr;
    LoggedScene* next = nullptr;
};

TEST_F(TransitionFadeTest, NewSceneEntersAtHalfTimeAndRunsOnItsOwnAfterTheFade) {
    TransitionFade* fade = TransitionFade::create(0.5f, next, {0, 0, 0});
    ASSERT_NE(fade, nullptr);
    // The test's own reference lets it inspect the fade after the manager has dropped it. The
    // release() below gives it back.
    fade->retain();
    SceneManager::getInstance().replaceScene(fade);

    // One step short of half time: 14/60 s is below 0.25 s, so the new scene must not have entered
    // yet.
    ticks(14); // 0.233 s: the old scene is fading out
    EXPECT_EQ(running(), fade);
    EXPECT_TRUE(running()->isTransition());
    EXPECT_EQ(sceneLogs["new"].enters, 0);
    EXPECT_EQ(sceneLogs["old"].exits, 0);
    EXPECT_EQ(fade->getOutScene(), old);

    ticks(1); // 0.25 s
    EXPECT_EQ(sceneLogs["new"].enters, 1) << "the new scene enters as it becomes visible";
    EXPECT_EQ(sceneLogs["old"].exits, 0) << "the old scene leaves only at the end";

    ticks(15); // 0.5 s
    EXPECT_EQ(running(), next);
    EXPECT_FALSE(running()->isTransition());
    EXPECT_TRUE(next->isRunning());
    EXPECT_EQ(sceneLogs["old"].exits, 1);
    EXPECT_TRUE(sceneLogs["old"].destroyed);
    EXPECT_FALSE(fade->isTransition());
    // The fade has let go of the new scene, which now belongs to the manager alone.
    EXPECT_EQ(fade->getInScene(), nullptr);
    EXPECT_EQ(fade->getReferenceCount(), 1u) << "only the test still holds the fade";
    fade->release();

    ticks(60);
    EXPECT_EQ(sceneLogs["new"].enters, 1) << "no second onEnter";
    EXPECT_EQ(sceneLogs["new"].exits, 0);
    // 15 ticks from half time to the end of the fade and 60 after it. The margin of 1 leaves open
    // whether the tick of entering already counts.
    EXPECT_NEAR(sceneLogs["new"].frames, 15 + 60, 1)
        << "its per-frame function runs from half time on";
    EXPECT_FALSE(sceneLogs["new"].destroyed);
}

TEST_F(TransitionFadeTest, NoTouchReachesEitherSceneDuringTheFade) {
    int oldTouches = 0;
    int newTouches = 0;
    // The casts give both pairs the same type, without which the braced list could not be looped
    // over.
    for (auto [scene, count] : {std::pair{static_cast<Scene*>(old), &oldTouches},
                                std::pair{static_cast<Scene*>(next), &newTouches}}) {
        TouchListener* listener = TouchListener::create();
        // A structured binding cannot be captured by name in C++17, so the pointer is copied into
        // a capture of its own.
        listener->onTouchBegan = [count = count](Touch*) {
            ++*count;
            return true;
        };
        scene->addTouchListener(listener);
    }
    SceneManager::getInstance().replaceScene(TransitionFade::create(0.5f, next));
    TouchDispatcher& touches = TouchDispatcher::getInstance();
    // Each touch comes before its tick, so the first one meets the pending replacement and the
    // other 29 the running fade.
    for (int tick = 0; tick < 30; ++tick) {
        touches.touchBegan(tick, {160, 240});
        touches.touchEnded(tick, {160, 240});
        ticks(1);
    }
    EXPECT_EQ(oldTouches, 0);
    EXPECT_EQ(newTouches, 0);

    // Also proves that the listener works, so the zeros above mean that touches were held back.
    touches.touchBegan(99, {160, 240});
    EXPECT_EQ(newTouches, 1) << "once the fade is over the new scene takes touches";
}

TEST_F(TransitionFadeTest, ScenesLeaveCleanlyWhenTheFadeIsCutShort) {
    struct Case {
        const char* name;
        int ticksBefore; // into the fade
        bool byReplace;  // else by a reset of the manager
    };
    // With half time at tick 15, the new scene has not entered after 5 ticks but has after 20. It
    // must therefore end with no enter and no exit in the first case, and with one of each in the
    // others.
    for (const Case& c :
         {Case{"replacedWhileFadingOut", 5, true}, Case{"replacedWhileFadingIn", 20, true},
          Case{"resetWhileFadingIn", 20, false}}) {
        SCOPED_TRACE(c.name);
        sceneLogs.clear();
        SceneManager::getInstance().reset();
        SceneManager::getInstance().runWithScene(LoggedScene::create("old"));
        SceneManager::getInstance().replaceScene(
            TransitionFade::create(0.5f, LoggedScene::create("new")));
        ticks(c.ticksBefore);
        if (c.byReplace) {
            SceneManager::getInstance().replaceScene(LoggedScene::create("third"));
        } else {
            SceneManager::getInstance().reset();
        }
        ticks(2);
        for (const char* name : {"old", "new"}) {
            EXPECT_EQ(sceneLogs[name].enters, sceneLogs[name].exits) << name;
            EXPECT_TRUE(sceneLogs[name].destroyed) << name;
        }
        if (c.byReplace) {
            EXPECT_EQ(sceneLogs["third"].enters, 1);
            EXPECT_FALSE(running()->isTransition());
        }
    }
}

// The caller gets null and no fade that leads nowhere, so the result has to be checked before use.
TEST_F(TransitionFadeTest, WithoutANextSceneThereIsNoFade) {
    EXPECT_EQ(TransitionFade::create(0.5f, nullptr), nullptr);
}

} // namespace
