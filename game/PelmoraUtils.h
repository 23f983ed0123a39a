#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/ParticleSystemDef.h"

namespace engine {
class ParticleSystem;
}

// Small stateless helpers shared by the game's screens. Everything is static; the class is a
// Ref only so that it fits the engine's object model like every other game class.
class PelmoraUtils : public engine::Ref {
public:
    PelmoraUtils();

    // printf-style formatting; the text is cut at 5119 bytes.
    static std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // The game's particle presets. A glowing background stream at the screen centre, of 10
    // particles (the title screen makes it of 70).
    static constexpr engine::ParticleSystemDef INTRO_BACK{
        .totalParticles = 10,
        .texture = "GrBackTexture.png",
        .position = {160, 240},
        .positionVariance = {0, 240},
        .angleVariance = 90,
        .speed = 40,
        .speedVariance = 20,
        .tangentialAcceleration = -103,
        .tangentialAccelerationVariance = 160,
        .life = 4,
        .lifeVariance = 1,
        .startSize = 2,
        .startSizeVariance = 10,
        .endSize = 70,
        .endSizeVariance = 15,
        .startColor = {1, 1, 0, 1},
        .startColorVariance = {0.5f, 0.5f, 0, 1},
        .endColor = {1, 1, 0.5f, 1},
        .endColorVariance = {0, 0.1f, 0.1f, 0.2f},
        .emissionRate = engine::ParticleSystemDef::EMISSION_KEEPS_POOL_FULL,
        .blendAdditive = true,
        .autoRemoveOnFinish = true,
    };
    // A burst of ten spinning stars falling back down, which removes itself; the caller places
    // it.
    static constexpr engine::ParticleSystemDef STERREN_REGEN{
        .totalParticles = 10,
        .texture = "ster.png",
        .duration = 1,
        .positionVariance = {1, 1},
        .gravity = {0, -90},
        .angle = 90,
        .angleVariance = 15,
        .speed = 170,
        .speedVariance = 140,
        .life = 10,
        .lifeVariance = 0.25f,
        .startSize = 40,
        .startSizeVariance = 5,
        .startSpin = 3300,
        .startSpinVariance = 360,
        .endSpin = 2000,
        .endSpinVariance = 360,
        .emissionRate = 80,
        .autoRemoveOnFinish = true,
    };
    // The level selection's slow swirl of 70 glowing specks over the whole screen.
    static constexpr engine::ParticleSystemDef SELECT_LEVEL_BACK{
        .totalParticles = 70,
        .texture = "GrBackTexture.png",
        .position = {160, 240},
        .positionVariance = {160, 240},
        .angleVariance = 360,
        .speed = 16,
        .speedVariance = 5,
        .radialAcceleration = -12,
        .tangentialAcceleration = -10,
        .tangentialAccelerationVariance = 16,
        .life = 4,
        .lifeVariance = 1,
        .startSize = 20,
        .startSizeVariance = 50,
        .startColor = {1, 1, 0, 1},
        .startColorVariance = {0.5f, 0.5f, 0, 1},
        .endColor = {1, 1, 0.5f, 1},
        .endColorVariance = {0, 0.1f, 0.1f, 0.2f},
        .emissionRate = engine::ParticleSystemDef::EMISSION_KEEPS_POOL_FULL,
        .blendAdditive = true,
        .autoRemoveOnFinish = true,
    };

    // Systems made from the presets above; autoreleased, or null.
    static engine::ParticleSystem* getParticleIntroBack();
    static engine::ParticleSystem* getParticleSterrenRegen();
};
