#include "game/PelmoraUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/services/TextureCache.h"

namespace {
constexpr std::size_t kFormatBufferSize = 5120;
}

PelmoraUtils::PelmoraUtils() {
    engine::log("Construct");
}

std::string PelmoraUtils::formatString(const char* format, ...) {
    char buffer[kFormatBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Up to the first zero byte, so a "%c" of zero ends the text there as well.
    return std::string(buffer);
}

namespace {
constexpr int PRESET_PARTICLES = 10;
} // namespace

void PelmoraUtils::configureIntroBack(engine::ParticleSystem* system) {
    if (system == nullptr) {
        return;
    }
    // The order matters where a value is set twice: the later setting holds.
    system->setEmitterMode(engine::ParticleSystem::EmitterMode::Gravity);
    system->setPositionType(engine::ParticleSystem::PositionType::Free);
    system->setPosition(160, 240);
    system->setPositionVariance({0, 240});
    system->setTexture(engine::TextureCache::getInstance().addImage("GrBackTexture.png"));
    system->setDuration(engine::ParticleSystem::DURATION_ENDLESS);
    system->setGravity({0, 0});
    system->setAngle(90);
    system->setAngleVariance(90);
    system->setSpeed(40);
    system->setSpeedVariance(20);
    system->setRadialAcceleration(0);
    system->setRadialAccelerationVariance(0);
    system->setTangentialAcceleration(-103);
    system->setTangentialAccelerationVariance(160);
    system->setLife(4);
    system->setLifeVariance(1);
    system->setStartSpin(0);
    system->setStartSizeVariance(0);
    system->setEndSpin(0);
    system->setEndSpinVariance(0);
    system->setStartColor({1, 1, 0, 1});
    system->setStartColorVariance({0.5f, 0.5f, 0, 1});
    system->setEndColor({1, 1, 0.5f, 1});
    system->setEndColorVariance({0, 0.1f, 0.1f, 0.2f});
    system->setStartSize(2);
    system->setStartSizeVariance(10);
    system->setEndSize(70);
    system->setEndSizeVariance(15);
    system->setEmissionRate(static_cast<float>(system->getTotalParticles()) / system->getLife());
    system->setBlendAdditive(true);
    system->setAutoRemoveOnFinish(true);
}

engine::ParticleSystem* PelmoraUtils::getParticleIntroBack() {
    engine::ParticleSystem* system = engine::ParticleSystem::create(PRESET_PARTICLES);
    configureIntroBack(system);
    return system;
}

engine::ParticleSystem* PelmoraUtils::getParticleSterrenRegen() {
    engine::ParticleSystem* system = engine::ParticleSystem::create(PRESET_PARTICLES);
    if (system == nullptr) {
        return nullptr;
    }
    system->setAutoRemoveOnFinish(true);
    system->setEmitterMode(engine::ParticleSystem::EmitterMode::Gravity);
    system->setDuration(1);
    system->setGravity({0, -90});
    system->setRadialAcceleration(0);
    system->setRadialAccelerationVariance(0);
    system->setTangentialAcceleration(0);
    system->setTangentialAccelerationVariance(0);
    system->setSpeed(170);
    system->setSpeedVariance(140);
    system->setPositionVariance({1, 1});
    system->setPositionType(engine::ParticleSystem::PositionType::Free);
    system->setStartSize(40);
    system->setStartSizeVariance(5);
    system->setEndSize(engine::ParticleSystem::END_SIZE_KEEPS_START_SIZE);
    system->setEndSizeVariance(0);
    system->setAngle(90);
    system->setAngleVariance(15);
    system->setLife(10);
    system->setLifeVariance(0.25f);
    system->setEmissionRate(80);
    system->setStartColor({1, 1, 1, 1});
    system->setStartColorVariance({0, 0, 0, 0});
    system->setEndColor({1, 1, 1, 1});
    system->setEndColorVariance({0, 0, 0, 0});
    system->setTexture(engine::TextureCache::getInstance().addImage("ster.png"));
    system->setStartSpin(3300);
    system->setStartSpinVariance(360);
    system->setEndSpin(2000);
    system->setEndSpinVariance(360);
    system->setAutoRemoveOnFinish(true);
    return system;
}
