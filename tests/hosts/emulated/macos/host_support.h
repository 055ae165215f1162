// What the tests of the Mac library in the emulated host share: the slices
// they run on (each on the host's machine of its processor), skipping when no
// library was built, one call helper for either slice, the fake platform set
// to given readings, and an outcome handed to the expectation model of
// tests/support.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "exports/export_list.h"
#include "tests/hosts/emulated/arm64/host_support.h"
#include "tests/hosts/emulated/host/emulated_host.h"
#include "tests/hosts/emulated/host/guest_layout.h"
#include "tests/support/calls/export_calls.h"
#include "tests/support/model/expectation_model.h"
#include "tests/support/model/platform_readings.h"

namespace redivu::emulated::mac {

using arm64::arguments_of;
using export_list::Export;
using export_list::Result;

// Where the macos preset puts the universal library; REDIVU_MACOS_DYLIB in
// the environment names another file.
inline std::string library_path() {
    const char *chosen = std::getenv("REDIVU_MACOS_DYLIB");
    return chosen != nullptr && *chosen != '\0' ? chosen : REDIVU_MACOS_DYLIB;
}

inline void skip_without_library() {
    if (!std::filesystem::exists(library_path())) {
        static const bool said =
            (std::printf("SKIPPED: Mac library not run: %s is missing; build it first with "
                         "tools/setup-python.sh && cmake --preset macos && cmake --build --preset macos\n",
                         library_path().c_str()),
             true);
        (void)said;
        GTEST_SKIP();
    }
}

struct Slice {
    const char *name;
    macho::Cpu cpu;
};
inline constexpr Slice kSlices[] = {{"Arm64", macho::Cpu::arm64}, {"X86_64", macho::Cpu::x86_64}};

inline std::string slice_name(const ::testing::TestParamInfo<Slice> &info) { return info.param.name; }

// A load address above 4 GiB: a pointer kept at 32 bits would show.
inline constexpr std::uint64_t kHighBase = 0x00007FF612340000;

inline EmulatedHost load(const Slice &slice, std::uint64_t base = 0) {
    HostOptions options;
    options.macho_slice = slice.cpu;
    options.base = base;
    return EmulatedHost(library_path(), options);
}

// The floating-point controls a call starts with: FPCR on arm64, MXCSR on x86_64.
struct FloatingPointSetup {
    std::uint64_t fpcr = 0;
    std::uint32_t mxcsr = 0x1F80;
};

// What a call on either slice gave back.
struct MacOutcome {
    std::uint64_t integer = 0;      // x0 or rax
    std::uint64_t double_bits = 0;  // d0 or the low double of xmm0
    std::vector<std::string> registers_changed;
    std::uint64_t control_before = 0, control_after = 0;  // FPCR or MXCSR without its flags
    std::uint64_t flags_after = 0;                        // FPSR or MXCSR's flag bits
    std::uint64_t instructions = 0;
    std::vector<PlatformCall> platform_calls;

    std::int32_t int32() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(integer)); }
    double real() const { return std::bit_cast<double>(double_bits); }
};

inline constexpr std::uint32_t kMxcsrFlagBits = 0x3F;

inline MacOutcome call_address(EmulatedHost &host, std::uint64_t address, const RegisterArguments &arguments,
                               const FloatingPointSetup &setup = {}) {
    MacOutcome outcome;
    if (host.is_arm64()) {
        Arm64Setup arm;
        arm.fpcr = setup.fpcr;
        Arm64Outcome a = host.call_arm64_address(address, arguments, arm);
        outcome = {a.x0,         a.d0_bits,    a.registers_changed, a.fpcr_before,
                   a.fpcr_after, a.fpsr_after, a.instructions,      a.platform_calls};
    } else {
        X64Setup x64;
        x64.mxcsr = setup.mxcsr;
        X64Outcome b = host.call_system_v_address(address, arguments, x64);
        outcome = {b.rax,
                   b.xmm0_bits,
                   b.registers_changed,
                   b.mxcsr_before & ~kMxcsrFlagBits,
                   b.mxcsr_after & ~kMxcsrFlagBits,
                   b.mxcsr_after & kMxcsrFlagBits,
                   b.instructions,
                   b.platform_calls};
    }
    return outcome;
}

inline MacOutcome call(EmulatedHost &host, const std::string &name, const RegisterArguments &arguments,
                       const FloatingPointSetup &setup = {}) {
    try {
        return call_address(host, host.export_address(name), arguments, setup);
    } catch (const std::runtime_error &error) {
        throw std::runtime_error(name + ": " + error.what());
    }
}

// The readings as the Mac services give them: the tick count and the clock
// through clock_gettime, Caps Lock as the alpha-shift bit of the event flags.
inline void set_readings(EmulatedHost &host, const PlatformReadings &readings) {
    host.platform().tick_count = readings.tick_count;
    host.platform().system_time.second = readings.second;
    host.platform().system_time.milliseconds = readings.millisecond;
    host.platform().key_state = readings.caps_lock != 0 ? 1 : 0;
}

// The result registers of a call on either slice, for the checks of guest_results.h.
inline ResultRegisters result_of(const MacOutcome &outcome) { return {outcome.integer, outcome.double_bits}; }

inline std::string mismatch(EmulatedHost &host, const Export &row, const MacOutcome &outcome,
                            const model::Expected &expected) {
    return emulated::mismatch(host, row, result_of(outcome), expected);
}

inline std::string comparable(EmulatedHost &host, const Export &row, const MacOutcome &outcome) {
    return emulated::comparable(host, row, result_of(outcome));
}

class MacSliceTest : public ::testing::TestWithParam<Slice> {
protected:
    void SetUp() override { skip_without_library(); }
};

}  // namespace redivu::emulated::mac
