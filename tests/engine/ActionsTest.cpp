/*
 * Runs actions on a node in a live scene and checks its position, scale, skew, callback counts and
 * number of running actions after chosen time steps. A test hands an action to runAction, moves
 * the clock with advance(), which ticks the scene manager singleton, and then reads the node back.
 * Table-driven tests keep functions that build a fresh action per case and share one node, so the
 * previous action must be finished or stopped and the node reset before the next case starts.
 * Midway values are compared with a tolerance, while end values are often compared exactly. The
 * easing curves are also tested as plain functions, and their known points explain the numbers
 * expected of the eased moves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/EaseBounceOut.h"
#include "engine/action/EaseElasticIn.h"
#include "engine/action/EaseElasticOut.h"
#include "engine/action/MoveTo.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/action/SkewTo.h"
#include "engine/action/Spawn.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// A running scene with one node in it; time moves only through advance().
class ActionsTest : public ::testing::Test {
protected:
    // The scene manager holds the scene and the scene holds the node, so both raw pointers stay
    // valid after the pool is cleared. Clearing the pool before the scene runs or before the node
    // is added would drop the references that creation left there.
    void SetUp() override {
        scene = Scene::create();
        SceneManager::getInstance().runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
        AutoreleasePool::getInstance().clear();
    }
    // The scene manager and the pool are singletons shared by all tests, so what a test started or
    // created must not reach the next one. The pool is cleared last because it may still hold
    // actions and nodes made in the test body.
    void TearDown() override {
        SceneManager::getInstance().reset();
        AutoreleasePool::getInstance().clear();
    }
    static void advance(float dt) { SceneManager::getInstance().tick(dt); }

    Scene* scene = nullptr;
    Node* node = nullptr;
};

using Reader = std::function<float(const Node&)>;
float readX(const Node& n) {
    return n.getPosition().x;
}
float readY(const Node& n) {
    return n.getPosition().y;
}
float readScaleX(const Node& n) {
    return n.getScaleX();
}
float readScaleY(const Node& n) {
    return n.getScaleY();
}
float readSkewX(const Node& n) {
    return n.getSkewX();
}
float readSkewY(const Node& n) {
    return n.getSkewY();
}

// One action, the property to watch and the values it should pass through. A case reads a single
// property, so an action that changes two axes appears in the table twice.
struct TimedCase {
    const char* name;
    // Runs after the loop has reset the node to position 0, scale 1 and skew 0, so it sets just
    // what differs from that.
    std::function<void(Node&)> prepare;
    // Builds the action when its case runs, after the node is prepared, so no action is shared
    // between cases.
    std::function<Action*()> make;
    Reader read;
    float dt;
    // The value after each step; the last step reaches or passes the end of the action.
    std::vector<float> expected;
};

// Position, scale and skew are put through the same loop, plain and eased. An action must follow
// its curve on the way, land on the target without rounding error and then leave the node's
// running actions.
TEST_F(ActionsTest, ActionsShowTheirValueAtEachStepAndEndExactlyOnTheTarget) {
    const std::vector<TimedCase> cases = {
        {"linear move",
         [](Node& n) { n.setPosition(-320, 96); },
         [] {
             // Four steps of 0.125 s fill the 0.5 s, each moving x by a quarter of 320, which is
             // 80. The fifth step comes after the end and must leave x at 0.
             return MoveTo::create(0.5f, {0, 96});
         },
         readX,
         0.125f,
         {-240, -160, -80, 0, 0}},
        {"bounce-out move",
         [](Node& n) { n.setPosition(-160, 400); },
         [] {
             // The bounce curve gives 0.47265625 at a quarter of the time, so x is -160 + 320 *
             // 0.47265625 = -8.75. At half it gives 0.765625, so x is 85.
             return EaseBounceOut::create(MoveTo::create(0.5f, {160, 400}));
         },
         readX,
         0.125f,
         {-8.75f, 85, 151.25f, 160}},
        {"uniform scale",
         [](Node& n) { n.setScale(1); },
         [] { return ScaleTo::create(1.0f, 1.05f); },
         readScaleY,
         0.25f,
         {1.0125f, 1.025f, 1.0375f, 1.05f}},
        {"vanishing scale",
         [](Node& n) { n.setScale(0.4f); },
         [] { return ScaleTo::create(0.2f, 0.001f); },
         readScaleX,
         0.1f,
         {0.2005f, 0.001f}},
        {"scale per axis, x",
         [](Node&) {},
         [] { return ScaleTo::create(0.4f, 1.01f, 0.95f); },
         readScaleX,
         0.2f,
         {1.005f, 1.01f}},
        {"scale per axis, y",
         [](Node&) {},
         [] { return ScaleTo::create(0.4f, 1.01f, 0.95f); },
         readScaleY,
         0.2f,
         {0.975f, 0.95f}},
        {"skew x",
         [](Node&) {},
         [] { return SkewTo::create(4, 5, 0); },
         readSkewX,
         1,
         {1.25f, 2.5f, 3.75f, 5}},
        {"skew y from its own start",
         [](Node& n) { n.setSkewY(3); },
         [] { return SkewTo::create(4, 5, 0); },
         readSkewY,
         1,
         {2.25f, 1.5f, 0.75f, 0}},
        {"elastic-in scale, period 0.3",
         [](Node& n) { n.setScale(0.7f); },
         [] { return EaseElasticIn::create(ScaleTo::create(1.8f, 0.4f), 0.3f); },
         readScaleX,
         0.9f,
         {0.7046875f, 0.4f}},
        {"elastic-out move, period 0.4",
         [](Node& n) { n.setPosition(480, 240); },
         [] {
             // At the quarters the curve gives 1.125, 1, 0.99609375 and 1. So x is 480 - 420 *
             // 1.125 = 7.5, then 60, then 480 - 420 * 0.99609375 = 61.640625. Reaching 60 at half
             // time is not the end: the move swings past it once more.
             return EaseElasticOut::create(MoveTo::create(0.5f, {60, 350}), 0.4f);
         },
         readX,
         0.125f,
         {7.5f, 60, 61.640625f, 60}},
        {"elastic-out move, period 0.4, y",
         [](Node& n) { n.setPosition(480, 240); },
         [] {
             // The same move seen on y, where the way is +110 instead of -420: 240 + 110 * 1.125 =
             // 363.75 lies beyond the target. Both axes must use the same curve value.
             return EaseElasticOut::create(MoveTo::create(0.5f, {60, 350}), 0.4f);
         },
         readY,
         0.125f,
         {363.75f, 350, 349.5703125f, 350}},
        {"elastic-out move, default period",
         [](Node& n) { n.setPosition(0, 0); },
         [] {
             // At half time 101.5625 means a curve value of 1.015625, the same as a period of 0.3
             // gives in the curve test below.
             return EaseElasticOut::create(MoveTo::create(1.0f, {100, 0}));
         },
         readX,
         0.5f,
         {101.5625f, 100}},
        {"delay changes nothing",
         [](Node& n) { n.setPosition(7, 0); },
         [] { return DelayTime::create(0.5f); },
         readX,
         0.25f,
         {7, 7}},
    };
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One node serves all cases, so a leftover action or value from a failed case would spoil
        // the next one. Stopping comes first, then the reset, then the case's own preparation,
        // because the action takes its start values from the node.
        node->stopAllActions();
        node->setPosition(0, 0);
        node->setScale(1);
        node->setSkewX(0);
        node->setSkewY(0);
        c.prepare(*node);
        node->runAction(c.make());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            advance(c.dt);
            // Values on the way carry float rounding from the summed steps and the curve, so they
            // get a tolerance. The end value must not: an action has to set its target itself
            // rather than arrive near it.
            if (i + 1 < c.expected.size()) {
                EXPECT_NEAR(c.read(*node), c.expected[i], 1e-4) << "after step " << i + 1;
            } else {
                EXPECT_EQ(c.read(*node), c.expected[i]) << "the end value must be exact";
            }
        }
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

// A duration of zero or less must not divide by zero or wait for time to pass: the first step
// completes the action even when that step is 0 s long. This holds for plain, eased and combined
// actions.
TEST_F(ActionsTest, ZeroDurationActionCompletesOnItsFirstStep) {
    int calls = 0;
    struct Case {
        const char* name;
        std::function<Action*()> make;
        // How often the case's callback has to fire, 0 where the action has none.
        int expectedCalls;
    };
    const std::vector<Case> cases = {
        {"move",
         [] {
             return MoveTo::create(0, {12.5f, -3});
         },
         0},
        {"eased move",
         [] {
             return EaseElasticOut::create(MoveTo::create(0, {12.5f, -3}));
         },
         0},
        {"negative duration",
         [] {
             // A negative duration behaves like zero: the node is at the target after the first
             // step.
             return MoveTo::create(-1, {12.5f, -3});
         },
         0},
        {"sequence of instant parts",
         [&calls] {
             // The callback stands before the move and the delay, so one step of 0 s has to run
             // through all three parts.
             return Sequence::create({CallFunc::create([&calls] { ++calls; }),
                                      MoveTo::create(0, {12.5f, -3}), DelayTime::create(0)});
         },
         1},
        {"spawn of instant parts",
         [&calls] {
             return Spawn::create(
                 {MoveTo::create(0, {12.5f, -3}), CallFunc::create([&calls] { ++calls; })});
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->setPosition(0, 0);
        // The callbacks hold a reference to this counter, which outlives the loop, so it is set
        // back for each case.
        calls = 0;
        node->runAction(c.make());
        advance(0);
        EXPECT_EQ(node->getPosition(), Vec2(12.5f, -3));
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        // A further second shows that a finished action is not stepped again, which would raise
        // the count to 2.
        advance(1);
        EXPECT_EQ(calls, c.expectedCalls);
    }
}

// Checks the curves without nodes or a clock. Exact values at 0 and 1 let an eased action start
// and end on its exact values.
TEST(EasingCurves, EndpointsAreExactAndKnownPointsMatch) {
    struct Point {
        const char* name;
        std::function<float(float)> curve;
        float t;
        float expected;
    };
    auto bounce = [](float t) { return EaseBounceOut::curve(t); };
    auto in3 = [](float t) { return EaseElasticIn::curve(t, 0.3f); };
    auto out3 = [](float t) { return EaseElasticOut::curve(t, 0.3f); };
    auto in4 = [](float t) { return EaseElasticIn::curve(t, 0.4f); };
    auto out4 = [](float t) { return EaseElasticOut::curve(t, 0.4f); };
    // The four bounce points lie in the curve's four arcs, one in each. Elastic-in mirrors
    // elastic-out: with period 0.4, in at 0.75 is 1 minus out at 0.25, so 1 - 1.125 = -0.125.
    const std::vector<Point> points = {
        {"bounce", bounce, 0.2f, 0.3025f},
        {"bounce", bounce, 0.5f, 0.765625f},
        {"bounce", bounce, 0.8f, 0.94f},
        {"bounce", bounce, 0.95f, 0.98453125f},
        {"elastic-out 0.3", out3, 0.5f, 1.015625f},
        {"elastic-in 0.3", in3, 0.5f, -0.015625f},
        {"elastic-out 0.4", out4, 0.25f, 1.125f},
        {"elastic-in 0.4", in4, 0.75f, -0.125f},
        {"elastic-out 0.4", out4, 0.75f, 0.99609375f},
    };
    for (const Point& p : points) {
        EXPECT_NEAR(p.curve(p.t), p.expected, 1e-5) << p.name << " at " << p.t;
    }
    // The lambdas have different types, so they are wrapped in std::function to fit into one list.
    // The elastic curves are left out of the range check below because they leave 0 to 1 by
    // design, as 1.125 and -0.125 show.
    for (const auto& curve : {std::function<float(float)>(bounce), std::function<float(float)>(in3),
                              std::function<float(float)>(out3), std::function<float(float)>(in4),
                              std::function<float(float)>(out4)}) {
        EXPECT_EQ(curve(0), 0.0f);
        EXPECT_EQ(curve(1), 1.0f);
    }
    // Bounce arrives early and never passes the end; it touches 1 at each bounce.
    for (int i = 0; i <= 1000; ++i) {
        const float value = EaseBounceOut::curve(i / 1000.0f);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f + 1e-6f);
    }
    // The first arc is 7.5625 * t * t, and 7.5625 is 2.75 squared, so at t = 1 / 2.75 it reaches
    // 1. A tolerance is needed because that t has no exact float value.
    EXPECT_NEAR(EaseBounceOut::curve(1 / 2.75f), 1.0f, 1e-6);
    EXPECT_NEAR(EaseBounceOut::curve(2 / 2.75f), 1.0f, 1e-6);
}

TEST_F(ActionsTest, SequenceCarriesLeftoverTimeIntoTheNextPart) {
    node->setPosition(0, 0);
    // After 0.25 s the first move is at 25. The next step spends 0.05 s on finishing it and hands
    // 0.2 s to the second: 30 + 30 * 0.2 / 0.3 = 50. Dropping the surplus at the border would
    // leave x at 30.
    node->runAction(
        Sequence::create({MoveTo::create(0.3f, {30, 0}), MoveTo::create(0.3f, {60, 0})}));
    advance(0.25f);
    EXPECT_NEAR(node->getPosition().x, 25, 1e-3);
    advance(0.25f); // 0.05 s past the first move: the second is 0.2 s in
    EXPECT_NEAR(node->getPosition().x, 50, 1e-3);
    advance(0.25f);
    EXPECT_EQ(node->getPosition().x, 60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// A part of a sequence must take its start values when its turn comes, not when the sequence is
// run. Here that gives x = 96 and y = 35; starting from (480, 240) would give 438 and 251.
TEST_F(ActionsTest, SequencePartReadsItsStartWhenReached) {
    node->setPosition(480, 240);
    node->runAction(
        Sequence::createWithTwoActions(DelayTime::create(0.6f), MoveTo::create(0.5f, {60, 350})));
    advance(0.3f);
    node->setPosition(100, 0); // moved by someone else during the wait
    advance(0.35f);            // the move is 0.05 s (a tenth) in
    EXPECT_NEAR(node->getPosition().x, 100 + (60 - 100) * 0.1f, 1e-3);
    EXPECT_NEAR(node->getPosition().y, 0 + 350 * 0.1f, 1e-3);
}

// A callback has no length, so a step can jump over it, land on it or stop just before it. It must
// fire once in each case, after the part before it has set its end value.
TEST_F(ActionsTest, CallbackInSequenceFiresOnceWhenReachedWhateverTheSteps) {
    // The patterns cover the 0.6 s sequence in one huge step, in steps that straddle the borders,
    // in frame-sized steps and in steps as long as one move. All run for longer than 0.6 s in
    // total.
    const std::vector<std::pair<float, int>> stepPatterns = {
        {10.0f, 1}, {0.25f, 4}, {1 / 60.0f, 40}, {0.3f, 3}};
    for (const auto& [dt, steps] : stepPatterns) {
        SCOPED_TRACE("dt " + std::to_string(dt));
        node->setPosition(0, 0);
        int firstCalls = 0;
        int lastCalls = 0;
        float xAtFirstCall = -1;
        Node* target = node;
        node->runAction(Sequence::create({MoveTo::create(0.3f, {30, 0}), CallFunc::create([&] {
                                              ++firstCalls;
                                              xAtFirstCall = target->getPosition().x;
                                          }),
                                          MoveTo::create(0.3f, {60, 0}),
                                          CallFunc::create([&] { ++lastCalls; })}));
        for (int i = 0; i < steps; ++i) {
            advance(dt);
        }
        EXPECT_EQ(firstCalls, 1);
        EXPECT_EQ(lastCalls, 1);
        EXPECT_EQ(xAtFirstCall, 30) << "the part before the callback has ended on its value";
        EXPECT_EQ(node->getPosition().x, 60);
        // The sequence is over by now, so another second must not fire the callbacks again.
        advance(1);
        EXPECT_EQ(firstCalls, 1);
        EXPECT_EQ(lastCalls, 1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

// Parts that end early must hold their target while the longest one goes on. The skew is done
// after 0.25 s and the move after 0.5 s, but the spawn lives until the scale ends at 1 s.
TEST_F(ActionsTest, SpawnRunsPartsTogetherForTheLongestDuration) {
    node->setPosition(0, 0);
    node->runAction(Spawn::create({MoveTo::create(0.5f, {100, 0}), ScaleTo::create(1.0f, 2.0f),
                                   SkewTo::create(0.25f, 10, 0)}));
    struct Expect {
        float x, scale, skew;
        // The spawn counts as one running action, not as three, and drops to 0 with its last part.
        std::size_t running;
    };
    const std::vector<Expect> afterEachQuarter = {
        {50, 1.25f, 10, 1}, {100, 1.5f, 10, 1}, {100, 1.75f, 10, 1}, {100, 2.0f, 10, 0}};
    for (std::size_t i = 0; i < afterEachQuarter.size(); ++i) {
        SCOPED_TRACE("quarter " + std::to_string(i + 1));
        advance(0.25f);
        const Expect& e = afterEachQuarter[i];
        EXPECT_NEAR(node->getPosition().x, e.x, 1e-3);
        EXPECT_NEAR(node->getScaleX(), e.scale, 1e-4);
        EXPECT_NEAR(node->getSkewX(), e.skew, 1e-4);
        EXPECT_EQ(node->getNumberOfRunningActions(), e.running);
    }
    EXPECT_EQ(node->getPosition().x, 100);
    EXPECT_EQ(node->getScaleX(), 2.0f);
    EXPECT_EQ(node->getSkewX(), 10.0f);
}

// The title's pulse: up to 1.05 in 1 s, back to 1.0 in 3.3 s, a period of 4.3 s.
float titlePulseAt(double seconds) {
    const double phase = std::fmod(seconds, 4.3);
    return static_cast<float>(phase < 1.0 ? 1.0 + 0.05 * phase : 1.05 - 0.05 * (phase - 1.0) / 3.3);
}

// Time left over at the end of a round must go into the next one. If it were lost, the pulse would
// lag a little more each round and drift away from titlePulseAt().
TEST_F(ActionsTest, RepeatForeverKeepsItsPeriodAndRangeOverManyRounds) {
    // These run for 45 s, 70 s and 70 s, more than ten rounds each. A step of 10 s covers two
    // whole rounds of 4.3 s and 1.4 s of a third, so one step must be able to pass several rounds.
    const std::vector<std::pair<float, int>> stepPatterns = {
        {1 / 60.0f, 60 * 45}, {0.7f, 100}, {10.0f, 7}};
    for (const auto& [dt, steps] : stepPatterns) {
        SCOPED_TRACE("dt " + std::to_string(dt));
        node->stopAllActions();
        node->setScale(1);
        node->runAction(RepeatForever::create(
            Sequence::create({ScaleTo::create(1.0f, 1.05f), ScaleTo::create(3.3f, 1.0f)})));
        double seconds = 0;
        float highest = 0;
        for (int i = 0; i < steps; ++i) {
            advance(dt);
            seconds += dt;
            const float scale = node->getScale();
            ASSERT_NEAR(scale, titlePulseAt(seconds), 1e-4) << "after " << seconds << " s";
            ASSERT_GE(scale, 1.0f - 1e-6f);
            ASSERT_LE(scale, 1.05f + 1e-6f);
            highest = std::max(highest, scale);
        }
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "never done";
        // Small steps come close to the peak: 0.7 s steps hit phase 1.0 at 18.2 s. The 10 s steps
        // get no nearer than phase 1.2, about 1.047, so the check would fail for them.
        if (dt < 1) {
            EXPECT_GT(highest, 1.049f);
        }
    }
}

// A round of no length uses up no time, so repeating until the step is spent would never end. Such
// an inner action runs once per step instead, and the repeat stays alive.
TEST_F(ActionsTest, RepeatForeverOfAnInstantActionRunsOncePerStep) {
    int calls = 0;
    const std::vector<std::function<ActionInterval*()>> inners = {
        [&calls] { return CallFunc::create([&calls] { ++calls; }); },
        [&calls] {
            return Sequence::create(
                {DelayTime::create(0), CallFunc::create([&calls] { ++calls; })});
        },
    };
    for (const auto& makeInner : inners) {
        calls = 0;
        node->stopAllActions();
        node->runAction(RepeatForever::create(makeInner()));
        for (int i = 0; i < 3; ++i) {
            advance(1 / 60.0f);
        }
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    }
}

// A page turn: a tile sliding in (a wait, then an elastic-out move to its slot) is stopped and
// sent off with an elastic-in move. The new move starts where the tile stands at that moment.
TEST_F(ActionsTest, ElasticMoveStoppedAndReplacedStartsFromWhereTheNodeStands) {
    struct Case {
        const char* name;
        float stopAfter;
        // Where the node should be at the stop. A time of 0.725 s is 0.125 s into the move, a
        // quarter of it, where the curve is at 1.125: the tile is past its slot at (7.5, 363.75).
        Vec2 standing;
    };
    const std::vector<Case> cases = {
        {"stopped during the wait", 0.3f, {480, 240}},
        {"stopped a quarter into the move", 0.725f, {480 - 420 * 1.125f, 240 + 110 * 1.125f}},
    };
    const Vec2 slot{60, 350};
    const Vec2 offScreenLeft{-160, 240};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->stopAllActions();
        node->setPosition(480, 240);
        node->runAction(Sequence::create(
            {DelayTime::create(0.6f), EaseElasticOut::create(MoveTo::create(0.5f, slot), 0.4f)}));
        advance(c.stopAfter);
        EXPECT_NEAR(node->getPosition().x, c.standing.x, 1e-3);
        EXPECT_NEAR(node->getPosition().y, c.standing.y, 1e-3);

        node->stopAllActions();
        // Taken after the stop, as the new move's start. Stopping must leave the node in place,
        // neither at the old target nor back at its start.
        const Vec2 stoppedAt = node->getPosition();
        node->runAction(EaseElasticIn::create(MoveTo::create(0.5f, offScreenLeft), 0.4f));
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        advance(0.375f); // three quarters: elastic-in with period 0.4 stands at -0.125
        // The negative curve value pulls the tile away from its goal first: from x = 480 it stands
        // at 480 + 640 * 0.125 = 560 before it shoots left.
        EXPECT_NEAR(node->getPosition().x, stoppedAt.x + (offScreenLeft.x - stoppedAt.x) * -0.125f,
                    1e-3);
        EXPECT_NEAR(node->getPosition().y, stoppedAt.y + (offScreenLeft.y - stoppedAt.y) * -0.125f,
                    1e-3);
        advance(0.125f);
        EXPECT_EQ(node->getPosition(), offScreenLeft);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

// Counts live instances, so a test sees the node destroyed inside its own callback.
struct TrackedNode : Node {
    static int alive;
    TrackedNode() { ++alive; }
    ~TrackedNode() override { --alive; }
};
int TrackedNode::alive = 0;

// The callback drops the last reference to the node while an action of that node is being stepped.
// The parts still to come and the second action must not touch it afterwards, whatever the
// callback is nested in.
TEST_F(ActionsTest, NodeDestroyedInsideItsOwnCallbackDoesNotCrash) {
    using Wrap = std::function<Action*(Node*)>;
    auto removeSelf = [](Node* n) { return CallFunc::create([n] { n->removeFromParent(); }); };
    const std::vector<std::pair<const char*, Wrap>> cases = {
        {"sequence",
         [&](Node* n) {
             return Sequence::create(
                 {MoveTo::create(0.1f, {5, 5}), removeSelf(n), MoveTo::create(0.1f, {9, 9})});
         }},
        {"sequence inside a spawn",
         [&](Node* n) {
             return Spawn::create({Sequence::create({DelayTime::create(0.1f), removeSelf(n)}),
                                   MoveTo::create(0.5f, {9, 9}), ScaleTo::create(0.5f, 2)});
         }},
        {"repeated sequence",
         [&](Node* n) {
             return RepeatForever::create(
                 Sequence::create({ScaleTo::create(0.1f, 2), removeSelf(n)}));
         }},
        {"eased sequence",
         [&](Node* n) {
             return EaseBounceOut::create(Sequence::create(
                 {MoveTo::create(0.1f, {5, 5}), removeSelf(n), MoveTo::create(0.1f, {9, 9})}));
         }},
    };
    for (const auto& [name, wrap] : cases) {
        SCOPED_TRACE(name);
        // Starts each case from zero, so a node left alive by a failed case does not disturb the
        // later ones.
        TrackedNode::alive = 0;
        auto* doomed = createAutoreleased<TrackedNode>();
        ASSERT_NE(doomed, nullptr);
        scene->addChild(doomed);
        AutoreleasePool::getInstance().clear(); // the scene holds the only reference now
        doomed->runAction(wrap(doomed));
        doomed->runAction(
            MoveTo::create(1.0f, {50, 50})); // a second action that must not outlive it
        // Must end before the callback at 0.1 s. In the eased case this is close: a quarter of 0.2
        // s becomes 0.47265625 on the bounce curve, which is 0.0945 s inside the sequence.
        advance(0.05f);
        EXPECT_EQ(TrackedNode::alive, 1);
        advance(1.0f);
        EXPECT_EQ(TrackedNode::alive, 0);
        EXPECT_EQ(scene->getChildren().size(), 1u); // only the fixture's node is left
        // One more step would reach any action still registered for the destroyed node.
        advance(1.0f);
    }
}

// A create function answers bad parts with null instead of building an action that fails later.
// Since runAction accepts null and returns it, a refused action can be passed on without starting
// anything.
TEST_F(ActionsTest, CreationRefusesMissingParts) {
    const std::vector<std::pair<const char*, std::function<Action*()>>> cases = {
        {"empty sequence", [] { return Sequence::create({}); }},
        {"sequence with a missing part",
         [] {
             return Sequence::create({MoveTo::create(1, {}), nullptr});
         }},
        {"empty spawn", [] { return Spawn::create({}); }},
        {"spawn with a missing part", [] { return Spawn::create({nullptr}); }},
        {"repeat of nothing", [] { return RepeatForever::create(nullptr); }},
        {"ease of nothing", [] { return EaseBounceOut::create(nullptr); }},
        {"elastic without a period",
         [] { return EaseElasticIn::create(MoveTo::create(1, {}), 0); }},
        {"elastic with a negative period",
         [] { return EaseElasticOut::create(MoveTo::create(1, {}), -0.3f); }},
        {"callback without a function", [] { return CallFunc::create(nullptr); }},
    };
    for (const auto& [name, make] : cases) {
        EXPECT_EQ(make(), nullptr) << name;
    }
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Counts per node follow starts, ends and removals; removing from a node with no actions
// touches nobody else's.
TEST_F(ActionsTest, RunningActionsAreCountedPerNode) {
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(MoveTo::create(1.0f, {10, 0}));
    node->runAction(DelayTime::create(0.5f));
    other->runAction(ScaleTo::create(2.0f, 2.0f));
    Node* idle = Node::create();
    // This node has no parent and never ran an action, so stopping must cope with a node that has
    // no entry.
    idle->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(idle->getNumberOfRunningActions(), 0u);

    advance(0.6f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "the delay is done";
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    advance(0.5f);
    // The move ran for 0.6 s of 1 s, so x is 6, and the 0.5 s after the stop add nothing. The
    // other node kept going for 1.1 s of 2 s: 1 + 1.1 / 2 = 1.55.
    EXPECT_FLOAT_EQ(node->getPosition().x, 6.0f) << "stopped where it stood";
    EXPECT_FLOAT_EQ(other->getScale(), 1.55f);
}

} // namespace
