#pragma once

#include "engine/base/Geometry.h"

namespace engine {

enum class ParticleEmitterMode { Gravity };
// Free: a particle stays where it was emitted in the world when the emitter moves.
// Relative: particles move along with the emitter.
enum class ParticlePositionType { Free, Relative };

// Everything a particle system is made from, as one value: ParticleSystem::create(def). The
// defaults are those of a fresh system. Units and the drawing of variances are described at
// ParticleSystem.
struct ParticleSystemDef {
    static constexpr float DURATION_ENDLESS = -1.0f;
    // An end size of this value keeps each particle at its start size.
    static constexpr float END_SIZE_KEEPS_START_SIZE = -1.0f;
    // An emission rate of this value is totalParticles / life: the pool stays full.
    static constexpr float EMISSION_KEEPS_POOL_FULL = -1.0f;

    int totalParticles = 0;
    // An image name for the texture cache; null draws untextured quads.
    const char* texture = nullptr;
    // The emitter's place in its parent.
    Vec2 position{};

    float duration = DURATION_ENDLESS;
    ParticlePositionType positionType = ParticlePositionType::Free;
    Vec2 positionVariance{};
    Vec2 gravity{};
    float angle = 90;
    float angleVariance = 0;
    float speed = 0;
    float speedVariance = 0;
    float radialAcceleration = 0;
    float radialAccelerationVariance = 0;
    float tangentialAcceleration = 0;
    float tangentialAccelerationVariance = 0;
    float life = 1;
    float lifeVariance = 0;
    float startSize = 1;
    float startSizeVariance = 0;
    float endSize = END_SIZE_KEEPS_START_SIZE;
    float endSizeVariance = 0;
    float startSpin = 0;
    float startSpinVariance = 0;
    float endSpin = 0;
    float endSpinVariance = 0;
    Color4F startColor{};
    Color4F startColorVariance{0, 0, 0, 0};
    Color4F endColor{};
    Color4F endColorVariance{0, 0, 0, 0};
    // Particles per second, or EMISSION_KEEPS_POOL_FULL.
    float emissionRate = 0;
    bool blendAdditive = false;
    bool autoRemoveOnFinish = false;
};

} // namespace engine
