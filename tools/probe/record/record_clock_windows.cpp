// Windows: a waitable timer set to the time left on steady_clock (the
// performance counter). The high-resolution kind (Windows 10, version 1803
// on) wakes within a fraction of a millisecond; elsewhere a plain one, with
// the system timer's resolution asked at 1 ms (timeBeginPeriod) while this
// lives. The caller's loop sleeps again when a wake comes before the deadline.
#include <windows.h>
#include <mmsystem.h>

#include "tools/probe/record/record_clock.h"

namespace redivu::probe {
namespace {

// Not declared by older SDK headers.
constexpr DWORD kHighResolutionTimer = 0x00000002;
constexpr UINT kTimerResolutionMs = 1;
// Waitable timers count in units of 100 ns; a negative due time is relative.
constexpr long long kNanosecondsPerTimerUnit = 100;

}  // namespace

DeadlineTimer::DeadlineTimer() {
    timeBeginPeriod(kTimerResolutionMs);
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    if (timer_ == nullptr) timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

DeadlineTimer::~DeadlineTimer() {
    if (timer_ != nullptr) CloseHandle(timer_);
    timeEndPeriod(kTimerResolutionMs);
}

void DeadlineTimer::sleep_until(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    const long long units = (left.count() + kNanosecondsPerTimerUnit - 1) / kNanosecondsPerTimerUnit;
    LARGE_INTEGER due{};
    due.QuadPart = -units;
    if (timer_ != nullptr && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(timer_, INFINITE);
    } else {
        Sleep(static_cast<DWORD>(units * kNanosecondsPerTimerUnit / 1'000'000));
    }
}

}  // namespace redivu::probe
