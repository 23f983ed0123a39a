#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// A moment on the host's clock: milliseconds since 1970 (UTC) and the local time's distance
// from UTC then, so that a record can be shown in the day and hour it was made.
struct WallTime {
    std::int64_t unixMillis = 0;
    int utcOffsetMinutes = 0;
};

// The date and time of day, for records a person reads later. The game's own timing never
// reads it: that moves only by ticks. Tests script it through a source of their own.
class WallClock {
public:
    using Source = std::function<WallTime()>;

    static WallClock& getInstance();

    WallTime now() const;
    // An empty source goes back to the host's clock.
    void setSource(Source source);

    // The host's clock and its local offset.
    static WallTime systemNow();

private:
    Source source;
};

} // namespace engine
