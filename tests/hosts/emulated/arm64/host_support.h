// What the ARM64 tests of the emulated host share: skipping when the win-arm64
// preset has not built the DLL, arguments of an export row as AAPCS64 takes
// them, the fake platform set to given readings, and an outcome handed to the
// checks of guest_results.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "exports/export_list.h"
#include "tests/hosts/emulated/guest_results.h"
#include "tests/hosts/emulated/host/arguments_from_row.h"
#include "tests/hosts/emulated/host/emulated_host.h"
#include "tests/support/calls/export_calls.h"
#include "tests/support/model/expectation_model.h"
#include "tests/support/model/platform_readings.h"

namespace redivu::emulated::arm64 {

using export_list::Export;
using export_list::Parameter;
using export_list::Result;

inline constexpr std::uint32_t kVirtualKeyCapital = 0x14;
inline constexpr std::uint32_t kReplyLength = 127;
inline constexpr const char *kOpenCommand = "set CDAudio door open";
inline constexpr const char *kCloseCommand = "set CDAudio door closed";

// Caps Lock as GetKeyState reports it with the key also held down: the high
// bit set (the SHORT negative), the toggle in the low bit.
inline constexpr std::uint16_t kCapsOnKeyDown = 0xFF81;
inline constexpr std::uint16_t kCapsOffKeyDown = 0xFF80;

// Readings with the tick count past 2^31 (read as a signed number), a second
// and a millisecond, and Caps Lock on.
inline constexpr PlatformReadings kReadings{0x80000001, 42, 517, 1};

// Values written on every channel, as the unit suite's every-export test takes them.
inline constexpr calls::Argument kValuesWritten[] = {{1, 1.0}, {0, 0.5}, {2, 0.95}, {-1, -5.0},
                                                     {5, 1.4}, {3, 0.9}, {7, 3e9}};

inline void skip_without_dll() {
    if (!std::filesystem::exists(REDIVU_WIN_ARM64_DLL)) {
        static const bool said = (std::printf("SKIPPED: ARM64 tests not run: %s is missing; build it first with "
                                              "cmake --preset win-arm64 && cmake --build --preset win-arm64\n",
                                              REDIVU_WIN_ARM64_DLL),
                                  true);
        (void)said;
        GTEST_SKIP();
    }
}

inline void set_readings(PlatformFakes &fakes, const PlatformReadings &readings) {
    fakes.tick_count = readings.tick_count;
    fakes.system_time.second = readings.second;
    fakes.system_time.milliseconds = readings.millisecond;
    fakes.key_state = readings.caps_lock != 0 ? kCapsOnKeyDown : kCapsOffKeyDown;
}

inline RegisterArguments arguments_of(const Export &row, const calls::Arguments &arguments) {
    return arguments_from_row<RegisterArguments>(
        row, [&](std::size_t i) { return arguments[i].integer; }, [&](std::size_t i) { return arguments[i].real; });
}

// The result registers of an ARM64 call, for the checks of guest_results.h.
inline ResultRegisters result_of(const Arm64Outcome &outcome) { return {outcome.x0, outcome.d0_bits}; }

inline std::string mismatch(EmulatedHost &host, const Export &row, const Arm64Outcome &outcome,
                            const model::Expected &expected) {
    return emulated::mismatch(host, row, result_of(outcome), expected);
}

inline std::string comparable(EmulatedHost &host, const Export &row, const Arm64Outcome &outcome) {
    return emulated::comparable(host, row, result_of(outcome));
}

}  // namespace redivu::emulated::arm64
