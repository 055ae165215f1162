// The five services on Linux: the boot-time clock stands in for the tick
// count, the realtime clock for the UTC time, the keyboard LEDs for Caps Lock
// and the CD-ROM ioctls for the tray.
#include "apparatus/platform/platform_linux.h"
#include "apparatus/platform/platform.h"
#include "apparatus/platform/posix_clocks.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace redivu::platform {
namespace {

constexpr char kLedDirectory[] = "/sys/class/leds";
constexpr char kCapsLockSuffix[] = "::capslock";
constexpr char kBrightnessFile[] = "/brightness";
constexpr char kTrayDevice[] = "/dev/cdrom";

bool ends_with(const char *text, const char *suffix) {
    const std::size_t text_length = std::strlen(text);
    const std::size_t suffix_length = std::strlen(suffix);
    return text_length >= suffix_length && std::memcmp(text + text_length - suffix_length, suffix, suffix_length) == 0;
}

// True when the LED's brightness file reads as a non-zero number.
bool led_is_lit(int led_directory, const char *led_name) {
    char path[NAME_MAX + sizeof kBrightnessFile];
    const std::size_t name_length = std::strlen(led_name);
    if (name_length > NAME_MAX) return false;
    std::copy_n(led_name, name_length, path);
    std::copy_n(kBrightnessFile, sizeof kBrightnessFile, path + name_length);  // with its NUL

    const int fd = openat(led_directory, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char value[16] = {};
    const ssize_t length = read(fd, value, sizeof value - 1);
    close(fd);
    for (ssize_t i = 0; i < length && value[i] >= '0' && value[i] <= '9'; ++i) {
        if (value[i] != '0') return true;
    }
    return false;
}

// The kernel's 64-bit directory record, as getdents64 writes it, is struct
// dirent with 64-bit file offsets (apparatus/platform/CMakeLists.txt asks for
// them); musl has no other name for it.
static_assert(sizeof(dirent::d_ino) == 8 && sizeof(dirent::d_off) == 8, "struct dirent is not the 64-bit record");
static_assert(offsetof(dirent, d_reclen) == 16 && offsetof(dirent, d_name) == 19,
              "struct dirent is not laid out as getdents64 writes it");

// Reads directory entries into `entries` in the kernel's 64-bit record layout.
// The system call is made directly: glibc only
// wraps it from 2.30 on, and the library must load with glibc 2.17. Every
// Linux processor has getdents64 (aarch64 has no other), so there is no
// fallback to the older call.
ssize_t read_directory_entries(int directory, char *entries, std::size_t size) {
    return static_cast<ssize_t>(syscall(SYS_getdents64, directory, entries, size));
}

// Lists the LED directory into a buffer on the stack: polling the Caps Lock
// channel allocates nothing.
bool any_capslock_led_lit(int led_directory) {
    alignas(dirent) char entries[4096];
    for (;;) {
        const ssize_t length = read_directory_entries(led_directory, entries, sizeof entries);
        if (length <= 0) return false;
        for (ssize_t offset = 0; offset < length;) {
            const auto *entry = reinterpret_cast<const dirent *>(entries + offset);
            if (ends_with(entry->d_name, kCapsLockSuffix) && led_is_lit(led_directory, entry->d_name)) {
                return true;
            }
            offset += entry->d_reclen;
        }
    }
}

// The request's type in this C library's ioctl(): unsigned long in glibc, int
// in musl (as POSIX has it).
template <typename Request>
Request ioctl_request_type(int (*)(int, Request, ...));
using IoctlRequest = decltype(ioctl_request_type(&ioctl));

// Failures (no drive, no permission, no disc tray) change nothing a caller
// sees; O_NONBLOCK keeps open() from waiting for a medium.
void send_tray_ioctl(IoctlRequest request) {
    const int fd = open(kTrayDevice, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    ioctl(fd, request, 0);
    close(fd);
}

}  // namespace

std::uint32_t tick_count() { return posix::milliseconds_on(CLOCK_BOOTTIME); }

ClockReading clock_reading() { return posix::utc_reading(); }

std::int32_t caps_lock_from_leds(const char *led_directory) {
    const int leds = open(led_directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (leds < 0) return 0;
    const bool lit = any_capslock_led_lit(leds);
    close(leds);
    return lit ? 1 : 0;
}

std::int32_t verrmaj() { return caps_lock_from_leds(kLedDirectory); }

void ouvrecd() { send_tray_ioctl(CDROMEJECT); }
void fermecd() { send_tray_ioctl(CDROMCLOSETRAY); }

}  // namespace redivu::platform
