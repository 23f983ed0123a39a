/*
 * Drives particle systems through the scene loop and judges them mostly by what is drawn: a system
 * is put on a layer of the running scene, time is moved on in fixed frames, and the quads of the
 * draw list are measured. The tests of motion, look and position use a system that holds one
 * particle, so a single quad can be compared with numbers worked out by hand. Others read the
 * system's getters for its parameters, emission rate and particle count. The random generator is
 * shared, so the fixture seeds it before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/core/SceneManager.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// The tests count time in ticks of this length: 60 ticks are one second.
constexpr float FRAME = 1.0f / 60.0f;

// The mean of the four corners, which is the particle's position whatever its size and spin.
Vec2 centreOf(const DrawQuad& quad) {
    Vec2 sum;
    for (const Vec2& corner : quad.corners) {
        sum = sum + corner;
    }
    return sum * 0.25f;
}

// Between neighbouring corners of a quad this is the edge length, so it measures a particle's size
// even when it is spun.
float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes each test repeatable and independent of the tests that ran before it.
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

    // Collects the quads of the whole running scene, so a count of one means that nothing else is
    // drawn. The vector is returned by value and outlives the local list.
    std::vector<DrawQuad> drawn() const {
        DrawList list;
        SceneManager::getInstance().buildDrawList(list);
        return list.quads();
    }

    // One particle at a time, no variance anywhere: its path can be checked exactly.
    static ParticleSystem* makeSingle() {
        ParticleSystem* single = ParticleSystem::create(1);
        single->setDuration(ParticleSystem::DURATION_ENDLESS);
        // With a pool of one, a life of ten seconds keeps the only place taken, so the rate of one
        // a second cannot add a second particle during the shorter tests.
        single->setLife(10);
        single->setEmissionRate(1);
        single->setStartSize(10);
        single->setPosition(100, 100);
        return single;
    }

    Scene* scene = nullptr;
    Layer* layer = nullptr;
};

// Every field of a definition reaches the system, and a default one is a fresh system.
TEST_F(ParticleSystemTest, ADefinitionSetsEveryParameterAndItsDefaultsAreAFreshSystems) {
    // Flattens all parameters into one list of floats, so two systems can be compared with a
    // single check. The order matters: the expected list further down is written in the same one,
    // 30 single values first and then four colours of four parts each.
    auto parameters = [](const ParticleSystem* p) {
        const Color4F colours[] = {p->getStartColor(), p->getStartColorVariance(), p->getEndColor(),
                                   p->getEndColorVariance()};
        std::vector<float> values = {static_cast<float>(p->getTotalParticles()),
                                     p->getPosition().x,
                                     p->getPosition().y,
                                     p->getDuration(),
                                     static_cast<float>(p->getPositionType()),
                                     p->getPositionVariance().x,
                                     p->getPositionVariance().y,
                                     p->getGravity().x,
                                     p->getGravity().y,
                                     p->getAngle(),
                                     p->getAngleVariance(),
                                     p->getSpeed(),
                                     p->getSpeedVariance(),
                                     p->getRadialAcceleration(),
                                     p->getRadialAccelerationVariance(),
                                     p->getTangentialAcceleration(),
                                     p->getTangentialAccelerationVariance(),
                                     p->getLife(),
                                     p->getLifeVariance(),
                                     p->getStartSize(),
                                     p->getStartSizeVariance(),
                                     p->getEndSize(),
                                     p->getEndSizeVariance(),
                                     p->getStartSpin(),
                                     p->getStartSpinVariance(),
                                     p->getEndSpin(),
                                     p->getEndSpinVariance(),
                                     p->getEmissionRate(),
                                     p->isBlendAdditive() ? 1.0f : 0.0f,
                                     p->isAutoRemoveOnFinish() ? 1.0f : 0.0f};
        for (const Color4F& c : colours) {
            values.insert(values.end(), {c.r, c.g, c.b, c.a});
        }
        return values;
    };
    // An empty pool on both sides: the definition's default total has to be 0 as well for the
    // lists to match.
    ParticleSystem* fresh = ParticleSystem::create(0);
    ParticleSystem* fromDefaults = ParticleSystem::create(ParticleSystemDef{});
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fromDefaults, nullptr);
    EXPECT_EQ(parameters(fromDefaults), parameters(fresh));

    // Neighbouring fields get different numbers, so a swapped pair such as angle 10 and
    // angleVariance 11 shows up. The designators have to follow the order in which the fields are
    // declared, as C++ demands.
    const ParticleSystemDef def{.totalParticles = 7,
                                .position = {3, 4},
                                .duration = 5,
                                .positionType = ParticlePositionType::Relative,
                                .positionVariance = {6, 7},
                                .gravity = {8, 9},
                                .angle = 10,
                                .angleVariance = 11,
                                .speed = 12,
                                .speedVariance = 13,
                                .radialAcceleration = 14,
                                .radialAccelerationVariance = 15,
                                .tangentialAcceleration = 16,
                                .tangentialAccelerationVariance = 17,
                                .life = 18,
                                .lifeVariance = 19,
                                .startSize = 20,
                                .startSizeVariance = 21,
                                .endSize = 22,
                                .endSizeVariance = 23,
                                .startSpin = 24,
                                .startSpinVariance = 25,
                                .endSpin = 26,
                                .endSpinVariance = 27,
                                .startColor = {0.1f, 0.2f, 0.3f, 0.4f},
                                .startColorVariance = {0.5f, 0.6f, 0.7f, 0.8f},
                                .endColor = {0.9f, 0.8f, 0.7f, 0.6f},
                                .endColorVariance = {0.5f, 0.4f, 0.3f, 0.2f},
                                .emissionRate = 28,
                                .blendAdditive = true,
                                .autoRemoveOnFinish = true};
    ParticleSystem* made = ParticleSystem::create(def);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(
        parameters(made),
        (std::vector<float>{7,    3,    4,    5,    1,    6,    7,    8,    9,    10,   11,   12,
                            13,   14,   15,   16,   17,   18,   19,   20,   21,   22,   23,   24,
                            25,   26,   27,   28,   1,    1,    0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f,
                            0.7f, 0.8f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f}));
    EXPECT_EQ(made->getTexture(), nullptr) << "no texture named";
}

// The rate that keeps the pool full follows the pool and the life; a lifeless system emits none.
TEST_F(ParticleSystemTest, EmissionThatKeepsThePoolFullIsTotalOverLife) {
    const struct {
        int total;
        float life;
        // The total divided by the life, so that new particles come as fast as old ones die: 70 /
        // 4 = 17.5. A life of 0 must give 0 and not a division by zero.
        float rate;
    } cases[] = {{70, 4, 17.5f}, {10, 4, 2.5f}, {0, 4, 0}, {10, 0, 0}};
    for (const auto& c : cases) {
        ParticleSystem* system = ParticleSystem::create(
            ParticleSystemDef{.totalParticles = c.total,
                              .life = c.life,
                              .emissionRate = ParticleSystemDef::EMISSION_KEEPS_POOL_FULL});
        ASSERT_NE(system, nullptr);
        EXPECT_FLOAT_EQ(system->getEmissionRate(), c.rate) << c.total << " over " << c.life;
    }
}

struct MotionCase {
    const char* name;
    Vec2 gravity;
    float radial;
    float tangential;
    Vec2 expected; // offset from the emitter after one second
    // Moving in steps strays a little from the smooth curve, by about half a frame's gain in
    // speed: with gravity -90 that is 90 / 60 / 2 = 0.75 after one second, which fits within 1.
    float tolerance;
};

// Joins the fixture's scene and helpers with a MotionCase, so each case runs as a test of its own
// with a fresh scene.
class ParticleMotionTest : public ParticleSystemTest,
                           public ::testing::WithParamInterface<MotionCase> {};

TEST_P(ParticleMotionTest, OneSecondOfFlight) {
    const MotionCase& c = GetParam();
    ParticleSystem* single = makeSingle();
    // Angle 0 points along positive x, so without any acceleration the particle would be at (10,
    // 0) after the second.
    single->setAngle(0);
    single->setSpeed(10);
    single->setGravity(c.gravity);
    single->setRadialAcceleration(c.radial);
    single->setTangentialAcceleration(c.tangential);
    // Added only when fully set up: the single particle is born on the first tick, and no later
    // one would pick up a late change.
    layer->addChild(single);

    ticks(60);
    const std::vector<DrawQuad> quads = drawn();
    ASSERT_EQ(quads.size(), 1u);
    // The layer is at the origin, so taking off the emitter's position (100, 100) leaves the
    // particle's own travel.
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

// The life is 2 seconds, so tick 60 is exactly halfway: size (10 + 30) / 2 = 20, spin 45 degrees,
// and red, blue and alpha near 255 / 2.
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
    // Refers into quads, so it must not be used once quads is filled again below.
    const DrawQuad& q = quads[0];
    // The tolerance is smaller than one frame's growth, 20 / 120 = 0.17, so ageing that is off by
    // a single frame fails here.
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
    // After 119 of 120 frames the size is 10 + 20 * 119 / 120 = 29.83, and blue is about 253.
    EXPECT_NEAR(distance(quads[0].corners[0], quads[0].corners[1]), 30, 0.3);
    EXPECT_NEAR(quads[0].color.b, 255, 3);

    // Tick 121 is past the end of the life. The emissions that found the pool full must not be
    // made up at once, or a new particle would show here.
    ticks(2); // its life is over, and the next is not due before a second has passed
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(single->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, EndSizeMarkerKeepsTheStartSize) {
    ParticleSystem* single = makeSingle();
    single->setStartSize(12);
    single->setEndSize(ParticleSystem::END_SIZE_KEEPS_START_SIZE);
    // The variance must be ignored along with the marker: if it were applied, the size would drift
    // away from 12.
    single->setEndSizeVariance(30);
    layer->addChild(single);
    // Five seconds, half the life, is far enough for any drift towards another end size to show.
    ticks(300);
    const std::vector<DrawQuad> quads = drawn();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(distance(quads[0].corners[0], quads[0].corners[1]), 12, 1e-3);
}

TEST_F(ParticleSystemTest, FreeParticlesStayWhereTheyWereBornRelativeOnesFollowTheEmitter) {
    struct Case {
        ParticleSystem::PositionType type;
        // The emitter moves from (100, 100) to (130, 100) and its layer by (20, 30). A relative
        // particle goes with both, to (150, 130), while a free one stays at (100, 100).
        Vec2 centreAfterMove;
    };
    for (const Case& c : {Case{ParticleSystem::PositionType::Free, {100, 100}},
                          Case{ParticleSystem::PositionType::Relative, {150, 130}}}) {
        ParticleSystem* single = makeSingle();
        single->setPositionType(c.type);
        layer->addChild(single);
        // The particle has to be born before anything moves; otherwise both types would start from
        // the new place.
        ticks(1);
        single->setPosition(130, 100);
        layer->setPosition(20, 30); // the parent moves too
        ticks(1);
        const std::vector<DrawQuad> quads = drawn();
        ASSERT_EQ(quads.size(), 1u);
        const Vec2 centre = centreOf(quads[0]);
        EXPECT_NEAR(centre.x, c.centreAfterMove.x, 1e-3);
        EXPECT_NEAR(centre.y, c.centreAfterMove.y, 1e-3);
        // Taking the system out and moving the layer back lets the next case start with an empty
        // scene and the emitter at (100, 100).
        layer->removeChild(single);
        layer->setPosition(0, 0);
    }
}

TEST_F(ParticleSystemTest, RunsOnlyWhileInTheRunningSceneAndResumesWhenAddedAgain) {
    ParticleSystem* stream = makeSingle();
    // The pool must be larger than the count reached below, about 31 and then some 15 more, or a
    // full pool would hide whether emission goes on.
    stream->setTotalParticles(50);
    stream->setEmissionRate(60);
    // The system spends whole ticks without a parent, first before it is added and again after its
    // removal. Without this reference it would be freed then.
    stream->retain();
    ticks(30);
    EXPECT_EQ(stream->getParticleCount(), 0) << "not in a scene yet";

    layer->addChild(stream);
    ticks(30);
    const int afterHalfSecond = stream->getParticleCount();
    // Sixty a second for half a second makes 30, and one more or less depends on when the first is
    // emitted. None dies meanwhile, as the life is ten seconds.
    EXPECT_NEAR(afterHalfSecond, 31, 1);

    layer->removeChild(stream);
    ticks(30);
    // Must match exactly: outside the scene no particle is born and none ages away.
    EXPECT_EQ(stream->getParticleCount(), afterHalfSecond);

    layer->addChild(stream);
    ticks(15);
    EXPECT_GT(stream->getParticleCount(), afterHalfSecond);
    // Gives back the reference taken at the start; the layer holds the system now.
    stream->release();
}

} // namespace
