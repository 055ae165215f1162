// A platform layer for tests that call the exports from many threads at once:
// every service answers a fixed value, and the tray commands are only counted
// (no real drive is ever sent a command). Safe to call from any thread.
#pragma once

#include <cstdint>

#include "apparatus/platform/platform.h"

namespace redivu::counting_system {

// The answers. The tick count is above 2^31 so that its signed reading is
// negative, and Caps Lock is on so that the live rows differ from the
// default rows.
inline constexpr std::uint32_t kTickCount = 0x89ABCDEF;
inline constexpr platform::ClockReading kClock{42, 789};
inline constexpr std::int32_t kCapsLock = 1;

struct TrayCounts {
    std::uint64_t opened;
    std::uint64_t closed;
};

// How many open and close commands have been sent so far, by every thread.
TrayCounts tray_counts();

}  // namespace redivu::counting_system
