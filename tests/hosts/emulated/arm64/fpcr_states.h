// The hostile FPCR states an ARM64 library is run under (each rounding
// direction, flush to zero, default NaN, all at once), the FPSR flags no call
// may leave, and a few instructions of the test's own that show whether the
// CPU emulator applies each control and sets flags at all: shared by the
// Windows on ARM64 DLL's tests and the Mac library's arm64 slice.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/hosts/emulated/host/emulated_host.h"

namespace redivu::emulated::arm64 {

inline constexpr std::uint64_t kRoundUp = 1u << 22;
inline constexpr std::uint64_t kRoundDown = 2u << 22;
inline constexpr std::uint64_t kRoundTowardZero = 3u << 22;
inline constexpr std::uint64_t kFlushToZero = 1u << 24;
inline constexpr std::uint64_t kDefaultNan = 1u << 25;
inline constexpr std::uint64_t kInvalidFlag = 1u << 0;
inline constexpr std::uint64_t kDivideByZeroFlag = 1u << 1;
inline constexpr std::uint64_t kOverflowFlag = 1u << 2;
inline constexpr std::uint64_t kForbiddenFlags = kInvalidFlag | kDivideByZeroFlag | kOverflowFlag;

struct FpcrState {
    const char *name;
    std::uint64_t fpcr;
};
inline constexpr FpcrState kHostileStates[] = {
    {"RoundUp", kRoundUp},         {"RoundDown", kRoundDown},   {"RoundTowardZero", kRoundTowardZero},
    {"FlushToZero", kFlushToZero}, {"DefaultNan", kDefaultNan}, {"AllAtOnce", kRoundDown | kFlushToZero | kDefaultNan},
};

// Guest code of our own, in a page of its own.
inline constexpr std::uint64_t kProbeCode = 0x04000000;
inline constexpr std::uint32_t kReturn = 0xD65F03C0;
inline constexpr std::uint32_t kDivide = 0x1E611800;    // fdiv d0, d0, d1
inline constexpr std::uint32_t kMultiply = 0x1E610800;  // fmul d0, d0, d1

class ProbeCode {
public:
    explicit ProbeCode(EmulatedHost &host) : host_(host) {
        host.guest().map(kProbeCode, 0x1000, UC_PROT_READ | UC_PROT_EXEC);
    }
    Arm64Outcome run(std::uint32_t instruction, double a, double b, std::uint64_t fpcr) {
        const std::uint32_t code[] = {instruction, kReturn};
        host_.guest().write(kProbeCode, code, sizeof code);
        Arm64Setup setup;
        setup.fpcr = fpcr;
        return host_.call_arm64_address(kProbeCode, RegisterArguments().f64(a).f64(b), setup);
    }

private:
    EmulatedHost &host_;
};

// Why the emulator cannot stand in for the processor here, or empty.
inline std::string controls_not_applied(ProbeCode &probe) {
    const double third_nearest = probe.run(kDivide, 1.0, 3.0, 0).d0();
    if (probe.run(kDivide, 1.0, 3.0, kRoundUp).d0() == third_nearest) return "FPCR rounding is not applied";
    const double smallest = std::numeric_limits<double>::denorm_min();
    if (probe.run(kMultiply, smallest, 1.0, kFlushToZero).d0_bits != 0) return "FPCR.FZ is not applied";
    const double payload_nan = std::bit_cast<double>(std::uint64_t{0x7FF8000000000123});
    if (probe.run(kMultiply, payload_nan, 1.0, kDefaultNan).d0_bits != 0x7FF8000000000000)
        return "FPCR.DN is not applied";
    return {};
}

inline bool sets_flags(ProbeCode &probe) {
    return (probe.run(kDivide, 1.0, 0.0, 0).fpsr_after & kDivideByZeroFlag) != 0;
}

}  // namespace redivu::emulated::arm64
