// Linux: an absolute deadline on CLOCK_MONOTONIC, the clock libstdc++'s
// steady_clock reads, so a late wake-up never shifts the next deadline.
#include <time.h>

#include "tools/probe/record/record_clock.h"

namespace redivu::probe {
namespace {

constexpr long kNanosecondsPerSecond = 1'000'000'000;

}  // namespace

DeadlineTimer::DeadlineTimer() = default;
DeadlineTimer::~DeadlineTimer() = default;

void DeadlineTimer::sleep_until(std::chrono::steady_clock::time_point deadline) {
    const auto since_boot = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    const timespec at{static_cast<time_t>(since_boot / kNanosecondsPerSecond),
                      static_cast<long>(since_boot % kNanosecondsPerSecond)};
    // EINTR (a signal) returns early, as it should.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
}

}  // namespace redivu::probe
