#include "game/PelmoraUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/scene/ParticleSystem.h"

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

engine::ParticleSystem* PelmoraUtils::getParticleIntroBack() {
    return engine::ParticleSystem::create(INTRO_BACK);
}

engine::ParticleSystem* PelmoraUtils::getParticleSterrenRegen() {
    return engine::ParticleSystem::create(STERREN_REGEN);
}
