// The Linux platform layer against the real clocks of this machine.
#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <cstdint>

#include "apparatus/system.h"

namespace redivu {
namespace {

constexpr long kMillisecondsPerSecond = 1000;
constexpr long kNanosecondsPerMillisecond = 1000000;

// Milliseconds on the clock that also runs while the machine is suspended. The sum is made in 64
// bits and then cut to 32, so it wraps after 2^32 ms, about 49.7 days. Part milliseconds are
// dropped: 1999999 ns counts as 1.
std::uint32_t boot_milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(now.tv_sec) * kMillisecondsPerSecond +
                                      static_cast<unsigned long long>(now.tv_nsec / kNanosecondsPerMillisecond));
}

// Kept at full width, unlike the boot reading, because the caller takes it modulo a minute and
// subtracts two of them.
long long realtime_milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * kMillisecondsPerSecond + now.tv_nsec / kNanosecondsPerMillisecond;
}

TEST(LinuxSystem, TickCountLiesBetweenBootClockReadingsAroundIt) {
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t before = boot_milliseconds();
        const std::uint32_t tick = system::tick_count();
        const std::uint32_t after = boot_milliseconds();
        EXPECT_LE(tick - before, after - before) << "unsigned differences allow for the 2^32 wrap";
    }
}

TEST(LinuxSystem, ClockReadingIsTheUtcSecondAndMillisecond) {
    for (int i = 0; i < 100; ++i) {
        const long long before = realtime_milliseconds();
        const system::ClockReading reading = system::clock_reading();
        const long long after = realtime_milliseconds();
        ASSERT_LE(reading.second, 59);
        ASSERT_LE(reading.millisecond, 999);
        // The reading, as milliseconds within the minute, lies between the
        // two readings around it (modulo the minute).
        const long long within_minute = reading.second * kMillisecondsPerSecond + reading.millisecond;
        const long long minute = 60 * kMillisecondsPerSecond;
        const long long from_before = ((within_minute - before % minute) + minute) % minute;
        EXPECT_LE(from_before, after - before) << "reading " << reading.second << "." << reading.millisecond;
    }
}

TEST(LinuxSystem, CapsLockIsZeroOrOne) {
    const std::int32_t state = system::verrmaj();
    EXPECT_TRUE(state == 0 || state == 1) << state;
}

TEST(LinuxSystem, TrayCommandsReturnWithoutADrive) {
    // This machine has no /dev/cdrom (or no disc tray): both commands must
    // come back quietly. They are harmless on a machine with a drive only if
    // nobody is near it, so skip where one exists.
    if (access("/dev/cdrom", F_OK) == 0) GTEST_SKIP() << "a CD drive is present; not moving its tray";
    system::ouvrecd();
    system::fermecd();
    SUCCEED();
}

}  // namespace
}  // namespace redivu
