#pragma once

#include <cstdint>
#include <functional>

// The single source of every random draw of the game. It is never seeded; tests replace the
// source with a scripted sequence of values and put the real one back afterwards.
class Random {
public:
    using Source = std::function<std::uint32_t()>;

    // One uniformly distributed unsigned 32-bit value.
    static std::uint32_t next();

    // Replaces the source of draws; an empty function restores the system source.
    static void setSource(Source source);
    static void resetSource();
};
