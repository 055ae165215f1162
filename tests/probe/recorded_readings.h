// The fixed readings of the tray-recording library; the probe tests get the
// same numbers from its printout of them.
#pragma once

#include <cstdint>

namespace probe_test {

inline constexpr std::uint32_t kRecordedTickCount = 3000000000u;  // reads negative as int32
inline constexpr std::uint16_t kRecordedSecond = 42;
inline constexpr std::uint16_t kRecordedMillisecond = 512;
inline constexpr std::int32_t kRecordedCapsLock = 1;

}  // namespace probe_test
