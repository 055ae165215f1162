// The POSIX clocks as the tick count and the UTC reading want them, for the
// Linux and macOS platform files; each names the clock that stands in for
// the tick counter.
#pragma once

#include <time.h>

#include <cstdint>

#include "apparatus/platform/platform.h"

namespace redivu::platform::posix {

constexpr long kNanosecondsPerMillisecond = 1000000;
constexpr unsigned long long kMillisecondsPerSecond = 1000;
constexpr time_t kSecondsPerMinute = 60;

inline timespec now_on(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now;
}

// Whole milliseconds on `clock`, wrapping at 2^32 as the tick counter does.
inline std::uint32_t milliseconds_on(clockid_t clock) {
    const timespec now = now_on(clock);
    const unsigned long long milliseconds = static_cast<unsigned long long>(now.tv_sec) * kMillisecondsPerSecond +
                                            static_cast<unsigned long long>(now.tv_nsec / kNanosecondsPerMillisecond);
    return static_cast<std::uint32_t>(milliseconds);
}

// One reading of the realtime clock: second of the UTC minute, millisecond of the second.
inline ClockReading utc_reading() {
    const timespec utc = now_on(CLOCK_REALTIME);
    return {static_cast<std::uint16_t>(utc.tv_sec % kSecondsPerMinute),
            static_cast<std::uint16_t>(utc.tv_nsec / kNanosecondsPerMillisecond)};
}

}  // namespace redivu::platform::posix
