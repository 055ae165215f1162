// What a Mac gives the library, as recording stubs: libSystem's clock_gettime,
// dlopen and dlsym, the memory functions and the stack guard, and the
// framework functions the library looks up at run time (CoreGraphics' event
// source flags, DiscRecording's device list and tray calls, CoreFoundation's
// array and release calls). The readings come from the host's PlatformFakes
// (the tick count, the clock's second and millisecond, Caps Lock as the low
// bit of key_state), and every reading and tray command is recorded there as
// for a Windows library; the loading and array calls are logged here.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/hosts/emulated/host/import_stubs.h"
#include "tests/hosts/emulated/host/platform_fakes.h"

namespace redivu::emulated {

namespace darwin {

inline constexpr std::uint64_t kClockRealtime = 0;
inline constexpr std::uint64_t kClockMonotonic = 6;
inline constexpr std::uint64_t kHidSystemState = 1;  // kCGEventSourceStateHIDSystemState
inline constexpr std::uint64_t kAlphaShiftFlag = 0x10000;
inline constexpr const char *kCoreGraphics = "/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics";
inline constexpr const char *kDiscRecording = "/System/Library/Frameworks/DiscRecording.framework/DiscRecording";
inline constexpr const char *kCoreFoundation = "/System/Library/Frameworks/CoreFoundation.framework/CoreFoundation";
inline constexpr const char *kOpenTray = "DRDeviceOpenTray";
inline constexpr const char *kCloseTray = "DRDeviceCloseTray";
// The first drive's handle; the n-th drive is this plus n.
inline constexpr std::uint64_t kFirstDevice = 0x0DE0000000001000;

}  // namespace darwin

// One call of the run-time loading and array functions, e.g.
// "dlopen /System/.../CoreGraphics", "dlsym CoreGraphics CGEventSourceFlagsState",
// "DRCopyDeviceArray", "CFArrayGetCount", "CFRelease array".
struct DarwinLogEntry {
    std::string text;
};

class DarwinServices {
public:
    // The flag bits CGEventSourceFlagsState reports besides Caps Lock's.
    std::uint64_t other_event_flags = 0x0000000000120100;  // shift and command held, the non-coalesced bit
    // The milliseconds of the monotonic clock above the 32 bits the tick count keeps.
    std::uint64_t monotonic_wraps = 3;
    // Nanoseconds below the millisecond on both clocks: they must be dropped, not rounded up.
    std::uint64_t sub_millisecond_nanoseconds = 999999;
    // Whole minutes of the realtime clock since 1970.
    std::uint64_t realtime_minutes = 29'460'000;
    // Optical drives DiscRecording lists.
    std::uint32_t drive_count = 1;
    // Frameworks whose dlopen fails, by path.
    std::set<std::string> missing_frameworks;
    // Symbols whose dlsym fails, by name.
    std::set<std::string> missing_symbols;

    std::vector<DarwinLogEntry> log;
    std::int64_t arrays_outstanding = 0;  // copied and not yet released

    // The guest address each data symbol binds to (the stack guard).
    const std::map<std::string, std::uint64_t> &data_symbols() const { return data_symbols_; }

    // Defines the stubs on `stubs`, answering from `fakes` and recording there.
    void install(GuestMachine &machine, ImportStubs &stubs, PlatformFakes &fakes);

private:
    std::map<std::string, std::uint64_t> data_symbols_;
};

}  // namespace redivu::emulated
