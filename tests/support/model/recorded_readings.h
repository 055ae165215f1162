// The fixed readings of the tray-recording library; the probe tests get the
// same numbers from its printout of them (redivu_recorded_readings).
#pragma once

#include "tests/support/model/platform_readings.h"

namespace redivu::recorded {

inline constexpr PlatformReadings kReadings{
    .tick_count = 3000000000u,  // reads negative as int32
    .second = 42,
    .millisecond = 512,
    .caps_lock = 1,
};

}  // namespace redivu::recorded
