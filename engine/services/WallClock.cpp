/*
 * Gives the current wall time, from a replacement source when one is set and otherwise from the
 * host's system clock.
 */
#include "engine/services/WallClock.h"

#include <chrono>
#include <ctime>

namespace engine {

WallClock& WallClock::getInstance() {
    static WallClock clock;
    return clock;
}

WallTime WallClock::now() const {
    return source ? source() : systemNow();
}

void WallClock::setSource(Source newSource) {
    source = std::move(newSource);
}

WallTime WallClock::systemNow() {
    using namespace std::chrono;
    WallTime time;
    time.unixMillis = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(time.unixMillis / 1000);
    std::tm local{};
    if (::localtime_r(&seconds, &local) != nullptr) {
        // tm_gmtoff counts seconds east of UTC, so 7200 gives 120; when the conversion fails the
        // offset stays 0.
        time.utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    }
    return time;
}

} // namespace engine
