#pragma once

#include <cstdint>

namespace engine {

// The engine's own small pseudo-random generator (xorshift64*), for visual variance such as
// particle spread. It is deterministic for a given seed so effects can be replayed in tests;
// the game's random draws never come from here.
class EngineRandom {
public:
    static constexpr std::uint64_t DEFAULT_SEED = 0x9E3779B97F4A7C15ull;

    // The generator shared by the engine's effects.
    static EngineRandom& getInstance();

    explicit EngineRandom(std::uint64_t seed = DEFAULT_SEED) { setSeed(seed); }

    // A zero seed would stick at zero, so it is replaced by the default.
    void setSeed(std::uint64_t seed) { state = seed != 0 ? seed : DEFAULT_SEED; }

    std::uint32_t nextUint32();
    // Uniform in [0, 1).
    float nextZeroToOne();
    // Uniform in [-1, 1).
    float nextMinusOneToOne() { return nextZeroToOne() * 2.0f - 1.0f; }

private:
    std::uint64_t state = DEFAULT_SEED;
};

} // namespace engine
