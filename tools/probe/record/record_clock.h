// Sleeps until a deadline on the monotonic clock (std::chrono::steady_clock),
// as directly as each system allows: clock_nanosleep with TIMER_ABSTIME on
// Linux (record_clock_linux.cpp), mach_wait_until on macOS
// (record_clock_macos.cpp), a high-resolution waitable timer on Windows, with
// the system timer's resolution asked at 1 ms while it lives
// (record_clock_windows.cpp).
#pragma once

#include <chrono>

namespace redivu::probe {

class DeadlineTimer {
public:
    DeadlineTimer();
    DeadlineTimer(const DeadlineTimer &) = delete;
    DeadlineTimer &operator=(const DeadlineTimer &) = delete;
    ~DeadlineTimer();

    // Returns at `deadline` or soon after, or earlier when a signal comes;
    // at once when it has passed. The caller checks the clock again.
    void sleep_until(std::chrono::steady_clock::time_point deadline);

private:
    // The system's timer object, where sleeping needs one (Windows' waitable
    // timer); Linux and macOS sleep on the clock itself.
    [[maybe_unused]] void *timer_ = nullptr;
};

}  // namespace redivu::probe
