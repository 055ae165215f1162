// What the ARM64 tests of the emulated host share: skipping when the win-arm64
// preset has not built the DLL, arguments of an export row as AAPCS64 takes
// them, the fake platform set to given readings, and an outcome handed to the
// expectation model of tests/support.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exports/export_list.h"
#include "tests/hosts/emulated/host/arguments_from_row.h"
#include "tests/hosts/emulated/host/emulated_host.h"
#include "tests/support/model/expectation_model.h"
#include "tests/support/calls/export_calls.h"
#include "tests/support/model/platform_readings.h"

namespace redivu::emulated::arm64 {

using export_list::Export;
using export_list::Parameter;
using export_list::Result;

inline constexpr std::uint32_t kVirtualKeyCapital = 0x14;
inline constexpr std::uint32_t kReplyLength = 127;
inline constexpr const char *kOpenCommand = "set CDAudio door open";
inline constexpr const char *kCloseCommand = "set CDAudio door closed";
inline constexpr std::size_t kTextLimit = 4096;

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

// A text the library handed out, copied with its count and NUL so that the
// model's checks read it as they read a text in this process.
class CopiedText {
public:
    CopiedText(GuestMachine &machine, std::uint64_t address) {
        const std::string bytes = machine.read_c_string(address, kTextLimit);
        const std::uint32_t count = machine.read32(address - sizeof(std::uint32_t));
        buffer_ = std::make_unique<char[]>(sizeof count + bytes.size() + 1);
        std::memcpy(buffer_.get(), &count, sizeof count);
        std::memcpy(buffer_.get() + sizeof count, bytes.c_str(), bytes.size() + 1);
    }
    const char *text() const { return buffer_.get() + sizeof(std::uint32_t); }

private:
    std::unique_ptr<char[]> buffer_;
};

// Empty when the outcome is what the model expects; else what differs.
inline std::string mismatch(EmulatedHost &host, const Export &row, const Arm64Outcome &outcome,
                            const model::Expected &expected) {
    switch (row.result) {
        case Result::real: return model::mismatch(row, calls::outcome_of(outcome.d0()), expected);
        case Result::int32: return model::mismatch(row, calls::outcome_of(outcome.w0()), expected);
        case Result::constant_text:
        case Result::text_copy: break;
    }
    const CopiedText text(host.guest(), outcome.x0);
    return model::mismatch(row, calls::outcome_of(text.text()), expected);
}

// The result as bytes a test can compare across calls and hosts: the int32,
// the double's bits or the text (not its address).
inline std::string comparable(EmulatedHost &host, const Export &row, const Arm64Outcome &outcome) {
    switch (row.result) {
        case Result::real: return "double bits " + std::to_string(outcome.d0_bits);
        case Result::int32: return "int " + std::to_string(outcome.w0());
        case Result::constant_text:
        case Result::text_copy: break;
    }
    return "text \"" + host.guest().read_c_string(outcome.x0, kTextLimit) + "\"";
}

}  // namespace redivu::emulated::arm64
