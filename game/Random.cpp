#include "game/Random.h"

#include <cstddef>
#include <stdlib.h>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <unistd.h>
#endif

#include "engine/base/Log.h"

namespace {

// Each arc4random() call is a system call here (about 0.8 µs), and the largest level start
// draws some 3800 values; reading them from the same generator in blocks of 256 bytes keeps a
// level start well under a millisecond without changing what a draw is.
constexpr std::size_t kBlockValues = 64;

void fillBlock(std::uint32_t (&block)[kBlockValues]) {
#ifdef __EMSCRIPTEN__
    // This libc has no arc4random; getentropy reads the browser's cryptographic source.
    if (getentropy(block, sizeof block) != 0) {
        engine::log("Random: getentropy failed");
    }
#else
    arc4random_buf(block, sizeof block);
#endif
}

std::uint32_t systemRandom() {
    thread_local std::uint32_t block[kBlockValues] = {};
    thread_local std::size_t used = kBlockValues;
    if (used == kBlockValues) {
        fillBlock(block);
        used = 0;
    }
    return block[used++];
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

void Random::setSource(Source source) {
    currentSource() = std::move(source);
}

void Random::resetSource() {
    currentSource() = nullptr;
}
