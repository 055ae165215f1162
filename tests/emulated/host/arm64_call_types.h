// What a test asks of one call into the ARM64 library and what it gets back.
// Arguments go as AAPCS64 (the Windows on ARM64 convention for functions
// without variadic arguments) places them: int32 and pointers in x0..x7,
// doubles in d0..d7, each kind counting its own registers.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "host/platform_fakes.h"

namespace redivu::emulated {

enum class Arm64ArgumentKind { int32, pointer, real };

struct Arm64Argument {
    Arm64ArgumentKind kind;
    std::uint64_t bits;  // the int32 zero-extended, the pointer, or the double's bits
};

class Arm64Arguments {
public:
    Arm64Arguments &i32(std::int32_t value) {
        return add({Arm64ArgumentKind::int32, static_cast<std::uint32_t>(value)});
    }
    Arm64Arguments &pointer(std::uint64_t value) { return add({Arm64ArgumentKind::pointer, value}); }
    Arm64Arguments &f64(double value) { return add({Arm64ArgumentKind::real, std::bit_cast<std::uint64_t>(value)}); }
    const std::vector<Arm64Argument> &all() const { return arguments_; }

private:
    Arm64Arguments &add(Arm64Argument argument) {
        arguments_.push_back(argument);
        return *this;
    }
    std::vector<Arm64Argument> arguments_;
};

struct Arm64Setup {
    std::uint64_t fpcr = 0;  // a well-behaved host: round to nearest, no flush to zero, no default NaN
};

struct Arm64Outcome {
    std::uint64_t x0 = 0;
    std::uint64_t d0_bits = 0;
    // The registers the convention has a function preserve (x18 untouched,
    // x19 to x28, fp, sp, d8 to d15) that came back changed, by name.
    std::vector<std::string> registers_changed;
    std::uint64_t fpcr_before = 0, fpcr_after = 0;
    std::uint64_t fpsr_after = 0;  // cleared before the call
    std::uint64_t instructions = 0;
    std::uint64_t allocations = 0;
    std::vector<PlatformCall> platform_calls;

    std::int32_t w0() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(x0)); }
    double d0() const { return std::bit_cast<double>(d0_bits); }
};

}  // namespace redivu::emulated
