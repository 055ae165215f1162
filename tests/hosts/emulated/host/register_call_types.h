// What a test asks of one call into a 64-bit library (ARM64 or x64), whose
// arguments travel in registers, and what it gets back. On ARM64 they go as
// AAPCS64 places them (int32 and pointers in x0..x7, doubles in d0..d7, each
// kind counting its own registers); on x64 as the Windows x64 convention does
// (the first four by position in rcx, rdx, r8, r9 or xmm0 to xmm3).
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/hosts/emulated/host/platform_fakes.h"

namespace redivu::emulated {

enum class ArgumentKind { int32, pointer, real };

struct RegisterArgument {
    ArgumentKind kind;
    std::uint64_t bits;  // the int32 zero-extended, the pointer, or the double's bits
};

class RegisterArguments {
public:
    RegisterArguments &i32(std::int32_t value) { return add({ArgumentKind::int32, static_cast<std::uint32_t>(value)}); }
    RegisterArguments &pointer(std::uint64_t value) { return add({ArgumentKind::pointer, value}); }
    RegisterArguments &f64(double value) { return add({ArgumentKind::real, std::bit_cast<std::uint64_t>(value)}); }
    const std::vector<RegisterArgument> &all() const { return arguments_; }

private:
    RegisterArguments &add(RegisterArgument argument) {
        arguments_.push_back(argument);
        return *this;
    }
    std::vector<RegisterArgument> arguments_;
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

struct X64Setup {
    std::uint32_t mxcsr = 0x1F80;  // a well-behaved host: all exceptions masked, round to nearest
};

struct X64Outcome {
    std::uint64_t rax = 0;
    std::uint64_t xmm0_bits = 0;  // the low double of xmm0
    // The registers the Windows x64 convention has a function preserve (rbx,
    // rbp, rdi, rsi, rsp, r12 to r15, the low halves of xmm6 to xmm15) that
    // came back changed, by name.
    std::vector<std::string> registers_changed;
    std::uint32_t mxcsr_before = 0, mxcsr_after = 0;
    std::uint64_t instructions = 0;
    std::vector<PlatformCall> platform_calls;

    std::int32_t eax() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(rax)); }
    double xmm0() const { return std::bit_cast<double>(xmm0_bits); }
};

}  // namespace redivu::emulated
