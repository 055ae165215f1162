// The five services of the computer that feed the live channels. One source
// file per platform implements them; tests link a recording fake instead.
// None of them reports a failure.
#pragma once

#include <cstdint>

namespace redivu::platform {

struct ClockReading {
    std::uint16_t second;       // 0..59 of the current UTC minute
    std::uint16_t millisecond;  // 0..999 of the current UTC second
};

// Milliseconds since the system started, wrapping at 2^32.
std::uint32_t tick_count();

// One fresh reading of the UTC clock per call.
ClockReading clock_reading();

// Caps Lock toggle state as the calling thread sees it: 0 or 1.
std::int32_t verrmaj();

// Tray commands: sent in full on every call, outcome ignored.
void ouvrecd();
void fermecd();

}  // namespace redivu::platform
