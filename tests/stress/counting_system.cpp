/*
 * Answers the platform services with constants and turns the tray commands into two atomic
 * counters, so that concurrent calls lose no count.
 */
#include "tests/stress/counting_system.h"

#include <atomic>

namespace redivu {
namespace {

std::atomic<std::uint64_t> opened{0};
std::atomic<std::uint64_t> closed{0};

}  // namespace

namespace platform {

std::uint32_t tick_count() { return counting_system::kTickCount; }
ClockReading clock_reading() { return counting_system::kClock; }
std::int32_t verrmaj() { return counting_system::kCapsLock; }
void ouvrecd() { opened.fetch_add(1, std::memory_order_relaxed); }
void fermecd() { closed.fetch_add(1, std::memory_order_relaxed); }

}  // namespace platform

// The two loads are separate, so the pair is only consistent once the calling threads have been
// joined.
counting_system::TrayCounts counting_system::tray_counts() {
    return {opened.load(std::memory_order_relaxed), closed.load(std::memory_order_relaxed)};
}

}  // namespace redivu
