#include "game/Random.h"

#include <stdlib.h>
#include <utility>

#include "engine/base/Log.h"

#ifdef __EMSCRIPTEN__
#include <unistd.h>
#endif

namespace {

std::uint32_t systemRandom() {
#ifdef __EMSCRIPTEN__
    // This libc has no arc4random; getentropy reads the browser's cryptographic source.
    std::uint32_t value = 0;
    if (getentropy(&value, sizeof value) != 0) {
        engine::log("Random: getentropy failed");
        return 0;
    }
    return value;
#else
    return arc4random();
#endif
}

Random::Source& currentSource() {
    static Random::Source source;
    return source;
}

} // namespace

std::uint32_t Random::next() {
    const Source& source = currentSource();
    return source ? source() : systemRandom();
}

void Random::setSource(Source source) { currentSource() = std::move(source); }

void Random::resetSource() { currentSource() = nullptr; }
