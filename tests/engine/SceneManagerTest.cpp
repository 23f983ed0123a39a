/*
 * Drives the shared SceneManager by hand, one tick at a time, and checks when scenes enter, leave
 * and die, and when scheduled calls run. TracedScene writes each event into the fixture's trace,
 * so a comparison of one list proves both the events and their order. The last test is separate
 * and checks the log sink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// A scene that reports its entering, leaving and end.
struct TracedScene : Scene {
    std::vector<std::string>* trace = nullptr;
    std::string name;
    void onEnter() override {
        Scene::onEnter();
        trace->push_back(name + " enter");
    }
    void onExit() override {
        Scene::onExit();
        trace->push_back(name + " exit");
    }
    ~TracedScene() override { trace->push_back(name + " gone"); }
};

// The trace must be set even for a scene that is never shown, because its destructor writes to it.
TracedScene* tracedScene(std::vector<std::string>& trace, const std::string& name) {
    auto* scene = createAutoreleased<TracedScene>();
    scene->trace = &trace;
    scene->name = name;
    return scene;
}

class SceneManagerTest : public ::testing::Test {
protected:
    // Drops the scenes while the fixture's trace still exists to take their last reports.
    void TearDown() override { SceneManager::getInstance().reset(); }
    SceneManager& manager = SceneManager::getInstance();
    std::vector<std::string> trace; // outlives the scenes, which report into it until reset
};

TEST_F(SceneManagerTest, ReplacingTakesOverAtTheNextTickAndReleasesTheOldScene) {
    manager.runWithScene(tracedScene(trace, "first"));
    EXPECT_EQ(trace, (std::vector<std::string>{"first enter"})) << "the first scene enters at once";
    manager.replaceScene(tracedScene(trace, "second"));
    // The replacement merely waits here; exit, enter and destruction all happen within the tick
    // that follows.
    EXPECT_EQ(trace.size(), 1u) << "nothing changes before the next tick";
    manager.tick(1.0f / 60);
    // The old scene is gone by the end of that tick, when the pool lets go of it too.
    EXPECT_EQ(trace, (std::vector<std::string>{"first enter", "first exit", "second enter",
                                               "first gone"}));
}

TEST_F(SceneManagerTest, AStoppedFrameLoopIgnoresTicks) {
    Scene* scene = Scene::create();
    manager.runWithScene(scene);
    int calls = 0;
    scene->schedule("count", [&](float) { ++calls; });
    manager.tick(1.0f / 60);
    manager.stopAnimation();
    manager.tick(1.0f / 60);
    manager.tick(1.0f / 60);
    // Of the three ticks so far, the two after stopAnimation must not reach the scheduled
    // function.
    EXPECT_EQ(calls, 1);
    manager.startAnimation();
    manager.tick(1.0f / 60);
    EXPECT_EQ(calls, 2);
}

TEST_F(SceneManagerTest, AnAutoreleasedNodeNobodyKeptIsGoneAfterOneTick) {
    // The result is dropped on purpose, which leaves the pool as the sole owner. The tick must
    // drain the pool even though no scene is running.
    tracedScene(trace, "loose");
    manager.tick(1.0f / 60);
    EXPECT_EQ(trace, (std::vector<std::string>{"loose gone"}));
}

TEST_F(SceneManagerTest, RefusesAContentScaleFactorThatIsNotPositive) {
    manager.setContentScaleFactor(2);
    manager.setContentScaleFactor(0);
    manager.setContentScaleFactor(-1);
    // Zero and negative factors leave the last accepted value, 2, in place.
    EXPECT_FLOAT_EQ(manager.getContentScaleFactor(), 2);
}

TEST(LogTest, AndroidLogWritesToTheSameSinkWithItsTag) {
    std::vector<std::string> lines;
    LogSink previous =
        setLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    log("Flush unlocklevel %d", 4);
    androidLog(ANDROID_LOG_DEBUG_LEVEL, "main", "started %s", "game");
    // The sink captures lines by reference, so the previous one is put back before lines goes out
    // of scope.
    setLogSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"Flush unlocklevel 4", "main: started game"}));
}

} // namespace
