/*
 * Checks the life cycle of particle systems by stepping a real scene 1/60 s at a time and reading
 * back live counts, draw quads and the parent link. The fixture seeds the random generator, builds
 * a scene with one layer and runs it; each test adds its system to that layer and advances it
 * through ticks. Simulated time passes only in those calls, so a moment is a tick count divided by
 * 60.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/core/SceneManager.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "game/PelmoraUtils.h"

using namespace engine;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// The game's particle presets as the screens make them.
class ParticlePresetsTest : public ::testing::Test {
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

    Scene* scene = nullptr;
    Layer* layer = nullptr;
};

TEST_F(ParticlePresetsTest, StarBurstEmitsTenAtOnceThenLeavesItsParentWhenTheLastDies) {
    ParticleSystem* burst = PelmoraUtils::getParticleSterrenRegen();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getTexture(), nullptr) << "no such image here: drawn untextured";
    // The burst drops out of the layer when it finishes, so this extra reference keeps the pointer
    // valid for the checks after the loop. The release at the end balances it.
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
    // The cap of 720 ticks, 12 s, ends the loop even if the burst stays attached; the parent check
    // below then fails.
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

TEST_F(ParticlePresetsTest, EndlessStreamEmitsAtTotalOverLifeAndNeverHoldsMoreThanTheTotal) {
    // The title screen's stream.
    ParticleSystemDef def = PelmoraUtils::INTRO_BACK;
    // def is a copy, so the shared preset keeps its own total.
    def.totalParticles = 70;
    ParticleSystem* stream = ParticleSystem::create(def);
    ASSERT_NE(stream, nullptr);
    EXPECT_FLOAT_EQ(stream->getEmissionRate(), 17.5f);
    layer->addChild(stream, 11);

    ticks(120); // 2 s: nothing has lived out its shortest life of 3 s yet
    // 2 s at 17.5 a second gives 35; one either way allows for an emission that falls on a tick
    // boundary.
    EXPECT_NEAR(stream->getParticleCount(), 35, 1);

    int most = 0;
    int fewestOnceFull = 70;
    for (int i = 120; i < 60 * 60; ++i) {
        ticks(1);
        most = std::max(most, stream->getParticleCount());
        // The first ten seconds are left out: the count is still climbing from zero at their start
        // and would spoil the minimum.
        if (i > 10 * 60) {
            fewestOnceFull = std::min(fewestOnceFull, stream->getParticleCount());
        }
    }
    EXPECT_EQ(most, 70);
    EXPECT_GE(fewestOnceFull, 50) << "the stream keeps emitting";
    EXPECT_EQ(stream->getParent(), layer) << "an endless stream never finishes";
}

} // namespace
