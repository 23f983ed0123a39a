#include "engine/base/EngineRandom.h"

namespace engine {

EngineRandom& EngineRandom::getInstance() {
    static EngineRandom shared;
    return shared;
}

std::uint32_t EngineRandom::nextUint32() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<std::uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
}

float EngineRandom::nextZeroToOne() {
    // The top 24 bits fill a float's mantissa exactly, so the result never rounds up to 1.
    return static_cast<float>(nextUint32() >> 8) * (1.0f / 16777216.0f);
}

} // namespace engine
