// The Linux platform layer against the real clocks of this machine.
#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apparatus/platform/platform.h"
#include "apparatus/platform/platform_linux.h"

namespace redivu {
namespace {

constexpr long kMillisecondsPerSecond = 1000;
// Integer division by this drops the part millisecond: 1,999,999 ns count as 1 ms.
constexpr long kNanosecondsPerMillisecond = 1000000;

// The seconds are widened before the multiplication, and only the final sum is cut to 32 bits. The
// result therefore wraps to 0 after 2^32 ms, about 49.7 days of uptime, instead of overflowing on
// the way.
std::uint32_t boot_milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(now.tv_sec) * kMillisecondsPerSecond +
                                      static_cast<unsigned long long>(now.tv_nsec / kNanosecondsPerMillisecond));
}

// Not cut to 32 bits: the caller takes this modulo 60000, and a wrap at 2^32, which is no multiple
// of 60000, would shift the place within the minute.
long long realtime_milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * kMillisecondsPerSecond + now.tv_nsec / kNanosecondsPerMillisecond;
}

TEST(LinuxSystem, TickCountLiesBetweenBootClockReadingsAroundIt) {
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t before = boot_milliseconds();
        const std::uint32_t tick = platform::tick_count();
        const std::uint32_t after = boot_milliseconds();
        // With before = 0xFFFFFFFE, tick = 1 and after = 2 this compares 3 with 4. A tick earlier
        // than `before` gives a difference near 2^32 and fails.
        EXPECT_LE(tick - before, after - before) << "unsigned differences allow for the 2^32 wrap";
    }
}

TEST(LinuxSystem, ClockReadingIsTheUtcSecondAndMillisecond) {
    for (int i = 0; i < 100; ++i) {
        const long long before = realtime_milliseconds();
        const platform::ClockReading reading = platform::clock_reading();
        const long long after = realtime_milliseconds();
        ASSERT_LE(reading.second, 59);
        ASSERT_LE(reading.millisecond, 999);
        // The reading, as milliseconds within the minute, lies between the
        // two readings around it (modulo the minute).
        const long long within_minute = reading.second * kMillisecondsPerSecond + reading.millisecond;
        const long long minute = 60 * kMillisecondsPerSecond;
        // The remainder of a negative number is negative in C++, so a minute is added first. With
        // `before` 59990 ms into its minute and a reading of 0 s 5 ms, (5 - 59990 + 60000) % 60000
        // = 15 ms.
        const long long from_before = ((within_minute - before % minute) + minute) % minute;
        EXPECT_LE(from_before, after - before) << "reading " << reading.second << "." << reading.millisecond;
    }
}

TEST(LinuxSystem, CapsLockIsZeroOrOne) {
    const std::int32_t state = platform::verrmaj();
    EXPECT_TRUE(state == 0 || state == 1) << state;
}

// A folder laid out like /sys/class/leds, removed at the end of the test.
class LedFolder {
public:
    // The process id keeps test processes running at once apart, and clearing first drops what an
    // earlier process with the same id left. Two objects alive together in one process would share
    // the folder, so keep one at a time.
    LedFolder() : path_(std::filesystem::temp_directory_path() / ("redivu-leds-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~LedFolder() { std::filesystem::remove_all(path_); }
    void add(const std::string &led, const std::string &brightness) {
        std::filesystem::create_directories(path_ / led);
        // The temporary stream closes at the end of this statement, so the text is on file before
        // anyone reads it. An empty `brightness` still creates the file.
        std::ofstream(path_ / led / "brightness") << brightness;
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

TEST(LinuxSystem, CapsLockFollowsTheCapsLockLeds) {
    struct Led {
        const char *name;
        const char *brightness;
    };
    const struct {
        const char *what;
        std::vector<Led> leds;
        std::int32_t expected;
    } cases[] = {
        {"no LEDs", {}, 0},
        {"caps lock off", {{"input3::capslock", "0\n"}}, 0},
        {"caps lock on", {{"input3::capslock", "1\n"}}, 1},
        {"full brightness", {{"input3::capslock", "255\n"}}, 1},
        {"other LEDs lit", {{"input3::numlock", "1\n"}, {"input3::scrolllock", "1\n"}}, 0},
        {"one keyboard of two lit", {{"input3::capslock", "0\n"}, {"input7::capslock", "1\n"}}, 1},
        {"empty brightness", {{"input3::capslock", ""}}, 0},
        {"suffix must end the name", {{"input3::capslock-extra", "1\n"}}, 0},
    };
    for (const auto &c : cases) {
        // A new folder per case, so no LED of one case is seen by the next.
        LedFolder folder;
        for (const Led &led : c.leds) folder.add(led.name, led.brightness);
        EXPECT_EQ(platform::caps_lock_from_leds(folder.path().c_str()), c.expected) << c.what;
    }
    // A folder that does not exist reads as off, like the empty one in the first case.
    EXPECT_EQ(platform::caps_lock_from_leds("/nonexistent/leds"), 0);
}

std::size_t open_descriptors() {
    std::size_t count = 0;
    // The iterator's own descriptor on this folder is counted too, equally in each call, so it
    // cancels out when two counts are compared.
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Each service opens and closes what it needs within the call, on every path.
TEST(LinuxSystem, ServicesLeaveNoDescriptorOpen) {
    const bool has_drive = access("/dev/cdrom", F_OK) == 0;
    // Taken before the loops: a service that leaked one descriptor per call would leave the final
    // count 100 higher.
    const std::size_t before = open_descriptors();
    for (int i = 0; i < 100; ++i) {
        platform::verrmaj();
        // Never move a real tray from a test: only where this machine has no drive.
        if (!has_drive) {
            platform::ouvrecd();
            platform::fermecd();
        }
    }
    {
        LedFolder folder;
        folder.add("input3::capslock", "1\n");
        for (int i = 0; i < 100; ++i) platform::caps_lock_from_leds(folder.path().c_str());
    }
    EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
}  // namespace redivu
