#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "game/Random.h"

// Feeds the game's random source a fixed sequence for the lifetime of the object. Running past
// the end is a test failure; the missing draws then come from a fixed
// stand-in sequence so nothing hangs.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<std::uint32_t> values) : state(std::make_shared<State>()) {
        state->values = std::move(values);
        std::shared_ptr<State> shared = state;
        Random::setSource([shared]() -> std::uint32_t {
            if (shared->used < shared->values.size()) {
                return shared->values[shared->used++];
            }
            shared->overran = true;
            // Varying values, so a loop that waits for different draws still ends.
            shared->spare ^= shared->spare << 13;
            shared->spare ^= shared->spare >> 17;
            shared->spare ^= shared->spare << 5;
            return shared->spare;
        });
    }
    ~ScriptedRandom() {
        Random::resetSource();
        if (state->overran) {
            ADD_FAILURE() << "more random draws than the " << state->values.size() << " scripted";
        }
    }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    std::size_t used() const { return state->used; }

    // A script of `count` copies of one value, appended to a prefix.
    static std::vector<std::uint32_t> with(std::vector<std::uint32_t> prefix, std::size_t count,
                                           std::uint32_t filler) {
        prefix.insert(prefix.end(), count, filler);
        return prefix;
    }

private:
    struct State {
        std::vector<std::uint32_t> values;
        std::size_t used = 0;
        bool overran = false;
        std::uint32_t spare = 2463534242u;
    };
    std::shared_ptr<State> state;
};
