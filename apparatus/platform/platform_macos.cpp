// The five services on macOS. The monotonic clock stands in for the tick count
// (on Darwin it starts at boot and goes on counting while the Mac sleeps), the
// realtime clock for the UTC time, the window server's event-source flags
// (CoreGraphics) for Caps Lock and the disc framework (DiscRecording) for the
// tray. Both frameworks, and CoreFoundation for the device list, are loaded at
// run time: the library itself links libSystem only.
//
// Run-time loading without a lock of our own: every framework handle and
// every function address sits in a std::atomic, constant-initialized (no
// static constructor, no guarded function-local static: the library links no
// C++ runtime). The first call resolves it and stores the result, an address
// or "unavailable"; later calls read it. Two threads racing on the first call
// both resolve it and store the same value: dlopen counts references, so the
// second open is harmless. After the first call, polling Caps Lock reads two
// atomics and calls one function: no allocation, no lock.
#include "apparatus/platform/platform.h"
#include "apparatus/platform/posix_clocks.h"

#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace redivu::platform {
namespace {

constexpr char kCoreGraphicsPath[] = "/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics";
constexpr char kDiscRecordingPath[] = "/System/Library/Frameworks/DiscRecording.framework/DiscRecording";
constexpr char kCoreFoundationPath[] = "/System/Library/Frameworks/CoreFoundation.framework/CoreFoundation";
constexpr int kFrameworkOpenMode = RTLD_LAZY | RTLD_LOCAL;

// CoreGraphics: the state the HID system keeps (the keyboard's own), and the
// flag bit of the Caps Lock toggle (kCGEventSourceStateHIDSystemState,
// kCGEventFlagMaskAlphaShift).
constexpr std::int32_t kHidSystemState = 1;
constexpr std::uint64_t kAlphaShiftFlag = 0x10000;

// A resolved address, none yet, or none to be had.
constexpr std::uintptr_t kNotResolved = 0;
constexpr std::uintptr_t kUnavailable = 1;

using EventSourceFlagsState = std::uint64_t (*)(std::int32_t state);
using CopyDeviceArray = const void *(*)();
using DeviceTrayCommand = std::int32_t (*)(const void *device);
using ArrayGetCount = long (*)(const void *array);
using ArrayGetValueAtIndex = const void *(*)(const void *array, long index);
using Release = void (*)(const void *object);

// kNotResolved until the first lookup, then the lookup's outcome for good.
std::uintptr_t resolve_once(std::atomic<std::uintptr_t> &slot, std::uintptr_t (*lookup)(const void *),
                            const void *context) {
    std::uintptr_t value = slot.load(std::memory_order_acquire);
    if (value == kNotResolved) {
        value = lookup(context);
        slot.store(value, std::memory_order_release);
    }
    return value;
}

class Framework {
public:
    constexpr explicit Framework(const char *path) : path_(path) {}

    // The framework's handle, or nullptr where the system has no such framework.
    void *handle() {
        const std::uintptr_t value = resolve_once(handle_, open, path_);
        return value == kUnavailable ? nullptr : reinterpret_cast<void *>(value);
    }

private:
    static std::uintptr_t open(const void *path) {
        void *const handle = dlopen(static_cast<const char *>(path), kFrameworkOpenMode);
        return handle == nullptr ? kUnavailable : reinterpret_cast<std::uintptr_t>(handle);
    }

    const char *path_;
    std::atomic<std::uintptr_t> handle_{kNotResolved};
};

// One function of a framework, looked up on its first use.
template <typename Pointer>
class FrameworkFunction {
public:
    constexpr FrameworkFunction(Framework &framework, const char *name) : framework_(framework), name_(name) {}

    // The function, or nullptr where the framework or the function is missing.
    Pointer get() {
        const std::uintptr_t value = resolve_once(address_, look_up, this);
        return value == kUnavailable ? nullptr : reinterpret_cast<Pointer>(value);
    }

private:
    static std::uintptr_t look_up(const void *context) {
        const auto *self = static_cast<const FrameworkFunction *>(context);
        void *const handle = self->framework_.handle();
        void *const address = handle == nullptr ? nullptr : dlsym(handle, self->name_);
        return address == nullptr ? kUnavailable : reinterpret_cast<std::uintptr_t>(address);
    }

    Framework &framework_;
    const char *name_;
    std::atomic<std::uintptr_t> address_{kNotResolved};
};

constinit Framework core_graphics{kCoreGraphicsPath};
constinit Framework disc_recording{kDiscRecordingPath};
constinit Framework core_foundation{kCoreFoundationPath};

constinit FrameworkFunction<EventSourceFlagsState> event_source_flags_state{core_graphics, "CGEventSourceFlagsState"};
constinit FrameworkFunction<CopyDeviceArray> copy_device_array{disc_recording, "DRCopyDeviceArray"};
constinit FrameworkFunction<DeviceTrayCommand> device_open_tray{disc_recording, "DRDeviceOpenTray"};
constinit FrameworkFunction<DeviceTrayCommand> device_close_tray{disc_recording, "DRDeviceCloseTray"};
constinit FrameworkFunction<ArrayGetCount> array_get_count{core_foundation, "CFArrayGetCount"};
constinit FrameworkFunction<ArrayGetValueAtIndex> array_get_value_at_index{core_foundation, "CFArrayGetValueAtIndex"};
constinit FrameworkFunction<Release> release{core_foundation, "CFRelease"};

// Sends the command to the first drive the disc framework lists; nothing when
// a framework, one of its functions or a drive is missing. The outcome is of
// no use to any caller.
void send_tray_command(FrameworkFunction<DeviceTrayCommand> &command) {
    const DeviceTrayCommand send = command.get();
    const CopyDeviceArray copy_devices = copy_device_array.get();
    const ArrayGetCount count = array_get_count.get();
    const ArrayGetValueAtIndex value_at = array_get_value_at_index.get();
    const Release release_array = release.get();
    if (send == nullptr || copy_devices == nullptr || count == nullptr || value_at == nullptr ||
        release_array == nullptr) {
        return;
    }
    const void *const devices = copy_devices();
    if (devices == nullptr) return;
    if (count(devices) > 0) send(value_at(devices, 0));
    release_array(devices);
}

}  // namespace

std::uint32_t tick_count() { return posix::milliseconds_on(CLOCK_MONOTONIC); }

ClockReading clock_reading() { return posix::utc_reading(); }

std::int32_t verrmaj() {
    const EventSourceFlagsState flags_state = event_source_flags_state.get();
    if (flags_state == nullptr) return 0;
    return (flags_state(kHidSystemState) & kAlphaShiftFlag) != 0 ? 1 : 0;
}

void ouvrecd() { send_tray_command(device_open_tray); }
void fermecd() { send_tray_command(device_close_tray); }

}  // namespace redivu::platform
