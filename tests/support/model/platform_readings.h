// What the four reading services of the platform layer answer at one moment:
// the tick count, the UTC clock and Caps Lock.
#pragma once

#include <cstdint>

namespace redivu {

struct PlatformReadings {
    std::uint32_t tick_count = 0;   // milliseconds since start, wrapping at 2^32
    std::uint16_t second = 0;       // 0..59
    std::uint16_t millisecond = 0;  // 0..999
    std::int32_t caps_lock = 0;     // 0 or 1
};

}  // namespace redivu
