#pragma once

#include <string>

#include "engine/base/Ref.h"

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

    // A glowing background stream of 10 particles, placed at the screen centre; autoreleased.
    static engine::ParticleSystem* getParticleIntroBack();
    // A burst of ten spinning stars that removes itself; the caller places it. Autoreleased.
    static engine::ParticleSystem* getParticleSterrenRegen();
    // Gives a system of any size the background stream's settings (the title screen uses 70).
    static void configureIntroBack(engine::ParticleSystem* system);
};
