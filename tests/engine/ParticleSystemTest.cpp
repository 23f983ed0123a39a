#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/base/EngineRandom.h"
#include "engine/core/SceneManager.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/services/TextureCache.h"

using namespace engine;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

Vec2 centreOf(const DrawQuad& quad) {
    Vec2 sum;
    for (const Vec2& corner : quad.corners) {
        sum = sum + corner;
    }
    return sum * 0.25f;
}

float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineRandom::getInstance().setSeed(12345);
        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        SceneManager::getInstance().runWithScene(scene);
    }
    void TearDown() override { SceneManager::getInstance().reset(); }

    static void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            SceneManager::getInstance().tick(FRAME);
        }
    }

    std::vector<DrawQuad> drawn() const {
        DrawList list;
        SceneManager::getInstance().buildDrawList(list);
        return list.quads();
    }

    // The star burst of the level completion.
    static ParticleSystem* makeStarBurst() {
        ParticleSystem* burst = ParticleSystem::create(10);
        burst->setAutoRemoveOnFinish(true);
        burst->setEmitterMode(ParticleSystem::EmitterMode::Gravity);
        burst->setDuration(1);
        burst->setGravity({0, -90});
        burst->setSpeed(170);
        burst->setSpeedVariance(140);
        burst->setPositionVariance({1, 1});
        burst->setPositionType(ParticleSystem::PositionType::Free);
        burst->setStartSize(40);
        burst->setStartSizeVariance(5);
        burst->setEndSize(ParticleSystem::END_SIZE_KEEPS_START_SIZE);
        burst->setAngle(90);
        burst->setAngleVariance(15);
        burst->setLife(10);
        burst->setLifeVariance(0.25f);
        burst->setEmissionRate(80);
        burst->setStartSpin(3300);
        burst->setStartSpinVariance(360);
        burst->setEndSpin(2000);
        burst->setEndSpinVariance(360);
        burst->setTexture(TextureCache::getInstance().addImage("ster.png"));
        return burst;
    }

    // One particle at a time, no variance anywhere: its path can be checked exactly.
    static ParticleSystem* makeSingle() {
        ParticleSystem* single = ParticleSystem::create(1);
        single->setDuration(ParticleSystem::DURATION_ENDLESS);
        single->setLife(10);
        single->setEmissionRate(1);
        single->setStartSize(10);
        single->setPosition(100, 100);
        return single;
    }

    Scene* scene = nullptr;
    Layer* layer = nullptr;
};

TEST_F(ParticleSystemTest, StarBurstEmitsTenAtOnceThenLeavesItsParentWhenTheLastDies) {
    ParticleSystem* burst = makeStarBurst();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getTexture(), nullptr) << "no such image here: drawn untextured";
    burst->retain();
    burst->setPosition(160, 100);
    layer->addChild(burst, 600);

    ticks(7); // 7/60 s, within the first eighth of a second
    EXPECT_EQ(burst->getParticleCount(), 10);
    const std::vector<DrawQuad> quads = drawn();
    ASSERT_EQ(quads.size(), 10u);
    EXPECT_EQ(quads[0].texture, nullptr);

    int ticksRun = 7;
    int previous = 10;
    while (burst->getParent() != nullptr && ticksRun < 12 * 60) {
        ticks(1);
        ++ticksRun;
        ASSERT_LE(burst->getParticleCount(), previous) << "no particle follows the first ten";
        previous = burst->getParticleCount();
        if (ticksRun * FRAME < 9.7f) {
            ASSERT_EQ(previous, 10)
                << "none dies before its shortest life, at " << ticksRun * FRAME;
        }
    }
    EXPECT_EQ(burst->getParent(), nullptr);
    EXPECT_FALSE(burst->isActive());
    EXPECT_EQ(burst->getParticleCount(), 0);
    const float detachedAt = ticksRun * FRAME;
    EXPECT_GE(detachedAt, 9.75f);
    EXPECT_LE(detachedAt, 10.4f);
    EXPECT_TRUE(layer->getChildren().empty());
    burst->release();
}

TEST_F(ParticleSystemTest, EndlessStreamEmitsAtTotalOverLifeAndNeverHoldsMoreThanTheTotal) {
    ParticleSystem* stream = ParticleSystem::create(70);
    stream->setDuration(ParticleSystem::DURATION_ENDLESS);
    stream->setPosition(160, 240);
    stream->setPositionVariance({0, 240});
    stream->setAngle(90);
    stream->setAngleVariance(90);
    stream->setSpeed(40);
    stream->setSpeedVariance(20);
    stream->setTangentialAcceleration(-103);
    stream->setTangentialAccelerationVariance(160);
    stream->setLife(4);
    stream->setLifeVariance(1);
    stream->setStartSize(2);
    stream->setStartSizeVariance(10);
    stream->setEndSize(70);
    stream->setEndSizeVariance(15);
    stream->setEmissionRate(stream->getTotalParticles() / stream->getLife());
    stream->setBlendAdditive(true);
    stream->setAutoRemoveOnFinish(true);
    EXPECT_FLOAT_EQ(stream->getEmissionRate(), 17.5f);
    layer->addChild(stream, 11);

    ticks(120); // 2 s: nothing has lived out its shortest life of 3 s yet
    EXPECT_NEAR(stream->getParticleCount(), 35, 1);

    int most = 0;
    int fewestOnceFull = 70;
    for (int i = 120; i < 60 * 60; ++i) {
        ticks(1);
        most = std::max(most, stream->getParticleCount());
        if (i > 10 * 60) {
            fewestOnceFull = std::min(fewestOnceFull, stream->getParticleCount());
        }
    }
    EXPECT_EQ(most, 70);
    EXPECT_GE(fewestOnceFull, 50) << "the stream keeps emitting";
    EXPECT_EQ(stream->getParent(), layer) << "an endless stream never finishes";
}

struct MotionCase {
    const char* name;
    Vec2 gravity;
    float radial;
    float tangential;
    Vec2 expected; // offset from the emitter after one second
    float tolerance;
};

class ParticleMotionTest : public ParticleSystemTest,
                           public ::testing::WithParamInterface<MotionCase> {};

TEST_P(ParticleMotionTest, OneSecondOfFlight) {
    const MotionCase& c = GetParam();
    ParticleSystem* single = makeSingle();
    single->setAngle(0);
    single->setSpeed(10);
    single->setGravity(c.gravity);
    single->setRadialAcceleration(c.radial);
    single->setTangentialAcceleration(c.tangential);
    layer->addChild(single);

    ticks(60);
    const std::vector<DrawQuad> quads = drawn();
    ASSERT_EQ(quads.size(), 1u);
    const Vec2 offset = centreOf(quads[0]) - Vec2{100, 100};
    EXPECT_NEAR(offset.x, c.expected.x, c.tolerance);
    EXPECT_NEAR(offset.y, c.expected.y, c.tolerance);
}

// Flying right at 10 units/s from the emitter; the expected offsets are those of the continuous
// motion (x = 10 t + a t^2 / 2 along the radius), which 60 steps a second follow closely.
INSTANTIATE_TEST_SUITE_P(
    Accelerations, ParticleMotionTest,
    ::testing::Values(MotionCase{"ballistic", {0, -90}, 0, 0, {10, -45}, 1.0f},
                      MotionCase{"pushedAwayFromTheEmitter", {0, 0}, 50, 0, {35, 0}, 1.0f},
                      MotionCase{"pulledBackToTheEmitter", {0, 0}, -8, 0, {6, 0}, 0.5f},
                      // A sideways push curls the path round the emitter: anticlockwise for a
                      // positive one, the mirror image for a negative one.
                      MotionCase{"swirlAnticlockwise", {0, 0}, 0, 20, {6.89f, 9.24f}, 1.0f},
                      MotionCase{"swirlClockwise", {0, 0}, 0, -20, {6.89f, -9.24f}, 1.0f}),
    [](const ::testing::TestParamInfo<MotionCase>& info) { return info.param.name; });

TEST_F(ParticleSystemTest, SizeColourAndSpinGoFromStartToEndOverTheLife) {
    ParticleSystem* single = makeSingle();
    single->setLife(2);
    single->setStartSize(10);
    single->setEndSize(30);
    single->setStartColor({1, 0, 0, 1});
    single->setEndColor({0, 0, 1, 0});
    single->setStartSpin(0);
    single->setEndSpin(90);
    layer->addChild(single);

    ticks(60); // half its life
    std::vector<DrawQuad> quads = drawn();
    ASSERT_EQ(quads.size(), 1u);
    const DrawQuad& q = quads[0];
    EXPECT_NEAR(distance(q.corners[0], q.corners[1]), 20, 0.1);
    // 45 degrees clockwise: the bottom edge points down to the right.
    const Vec2 bottomEdge = q.corners[1] - q.corners[0];
    EXPECT_NEAR(bottomEdge.x, 20 * std::sqrt(0.5f), 0.1);
    EXPECT_NEAR(bottomEdge.y, -20 * std::sqrt(0.5f), 0.1);
    EXPECT_NEAR(q.color.r, 128, 2);
    EXPECT_EQ(q.color.g, 0);
    EXPECT_NEAR(q.color.b, 128, 2);
    EXPECT_NEAR(q.color.a, 128, 2);
    EXPECT_EQ(q.blend, BlendMode::Normal);

    ticks(59); // one frame before the end of its life
    quads = drawn();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(distance(quads[0].corners[0], quads[0].corners[1]), 30, 0.3);
    EXPECT_NEAR(quads[0].color.b, 255, 3);

    ticks(2); // its life is over, and the next is not due before a second has passed
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(single->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, EndSizeMarkerKeepsTheStartSize) {
    ParticleSystem* single = makeSingle();
    single->setStartSize(12);
    single->setEndSize(ParticleSystem::END_SIZE_KEEPS_START_SIZE);
    single->setEndSizeVariance(30);
    layer->addChild(single);
    ticks(300);
    const std::vector<DrawQuad> quads = drawn();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(distance(quads[0].corners[0], quads[0].corners[1]), 12, 1e-3);
}

TEST_F(ParticleSystemTest, FreeParticlesStayWhereTheyWereBornRelativeOnesFollowTheEmitter) {
    struct Case {
        ParticleSystem::PositionType type;
        Vec2 centreAfterMove;
    };
    for (const Case& c : {Case{ParticleSystem::PositionType::Free, {100, 100}},
                          Case{ParticleSystem::PositionType::Relative, {150, 130}}}) {
        ParticleSystem* single = makeSingle();
        single->setPositionType(c.type);
        layer->addChild(single);
        ticks(1);
        single->setPosition(130, 100);
        layer->setPosition(20, 30); // the parent moves too
        ticks(1);
        const std::vector<DrawQuad> quads = drawn();
        ASSERT_EQ(quads.size(), 1u);
        const Vec2 centre = centreOf(quads[0]);
        EXPECT_NEAR(centre.x, c.centreAfterMove.x, 1e-3);
        EXPECT_NEAR(centre.y, c.centreAfterMove.y, 1e-3);
        layer->removeChild(single);
        layer->setPosition(0, 0);
    }
}

TEST_F(ParticleSystemTest, RunsOnlyWhileInTheRunningSceneAndResumesWhenAddedAgain) {
    ParticleSystem* stream = makeSingle();
    stream->setTotalParticles(50);
    stream->setEmissionRate(60);
    stream->retain();
    ticks(30);
    EXPECT_EQ(stream->getParticleCount(), 0) << "not in a scene yet";

    layer->addChild(stream);
    ticks(30);
    const int afterHalfSecond = stream->getParticleCount();
    EXPECT_NEAR(afterHalfSecond, 31, 1);

    layer->removeChild(stream);
    ticks(30);
    EXPECT_EQ(stream->getParticleCount(), afterHalfSecond);

    layer->addChild(stream);
    ticks(15);
    EXPECT_GT(stream->getParticleCount(), afterHalfSecond);
    stream->release();
}

} // namespace
