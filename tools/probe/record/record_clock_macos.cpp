// macOS: the deadline on the clock mach_wait_until takes (mach_absolute_time),
// found from the time left on steady_clock.
#include <mach/mach_time.h>

#include <cstdint>

#include "tools/probe/record/record_clock.h"

namespace redivu::probe {

DeadlineTimer::DeadlineTimer() = default;
DeadlineTimer::~DeadlineTimer() = default;

void DeadlineTimer::sleep_until(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    mach_timebase_info_data_t timebase{};
    mach_timebase_info(&timebase);
    const auto ticks = static_cast<std::uint64_t>(left.count()) * timebase.denom / timebase.numer;
    mach_wait_until(mach_absolute_time() + ticks);
}

}  // namespace redivu::probe
