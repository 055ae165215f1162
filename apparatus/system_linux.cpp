// The five services on Linux: the boot-time clock stands in for the tick
// count, the realtime clock for the UTC time, the keyboard LEDs for Caps Lock
// and the CD-ROM ioctls for the tray.
#include "apparatus/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace redivu::system {
namespace {

constexpr long kNanosecondsPerMillisecond = 1000000;
constexpr long kMillisecondsPerSecond = 1000;
constexpr time_t kSecondsPerMinute = 60;
constexpr char kLedDirectory[] = "/sys/class/leds";
constexpr char kCapsLockSuffix[] = "::capslock";
constexpr char kBrightnessFile[] = "/brightness";
constexpr char kTrayDevice[] = "/dev/cdrom";

timespec now_on(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now;
}

bool ends_with(const char *text, const char *suffix) {
    const std::size_t text_length = std::strlen(text);
    const std::size_t suffix_length = std::strlen(suffix);
    return text_length >= suffix_length &&
           std::memcmp(text + text_length - suffix_length, suffix, suffix_length) == 0;
}

// True when the LED's brightness file reads as a non-zero number.
bool led_is_lit(const char *led_name) {
    char path[sizeof kLedDirectory + NAME_MAX + sizeof kBrightnessFile + 1];
    if (std::strlen(led_name) > NAME_MAX) return false;
    std::strcpy(path, kLedDirectory);
    std::strcat(path, "/");
    std::strcat(path, led_name);
    std::strcat(path, kBrightnessFile);

    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char value[16] = {};
    const ssize_t length = read(fd, value, sizeof value - 1);
    close(fd);
    if (length <= 0) return false;
    for (ssize_t i = 0; i < length && value[i] >= '0' && value[i] <= '9'; ++i) {
        if (value[i] != '0') return true;
    }
    return false;
}

// Failures (no drive, no permission, no disc tray) change nothing a caller
// sees; O_NONBLOCK keeps open() from waiting for a medium.
void send_tray_ioctl(unsigned long request) {
    const int fd = open(kTrayDevice, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    ioctl(fd, request, 0);
    close(fd);
}

}  // namespace

std::uint32_t tick_count() {
    const timespec since_boot = now_on(CLOCK_BOOTTIME);
    const unsigned long long milliseconds =
        static_cast<unsigned long long>(since_boot.tv_sec) * kMillisecondsPerSecond +
        static_cast<unsigned long long>(since_boot.tv_nsec / kNanosecondsPerMillisecond);
    return static_cast<std::uint32_t>(milliseconds);
}

ClockReading clock_reading() {
    const timespec utc = now_on(CLOCK_REALTIME);
    return {static_cast<std::uint16_t>(utc.tv_sec % kSecondsPerMinute),
            static_cast<std::uint16_t>(utc.tv_nsec / kNanosecondsPerMillisecond)};
}

std::int32_t verrmaj() {
    DIR *leds = opendir(kLedDirectory);
    if (leds == nullptr) return 0;
    std::int32_t lit = 0;
    while (const dirent *entry = readdir(leds)) {
        if (ends_with(entry->d_name, kCapsLockSuffix) && led_is_lit(entry->d_name)) {
            lit = 1;
            break;
        }
    }
    closedir(leds);
    return lit;
}

void ouvrecd() { send_tray_ioctl(CDROMEJECT); }
void fermecd() { send_tray_ioctl(CDROMCLOSETRAY); }

}  // namespace redivu::system
