// Floating-point controls on ARM: FPCR on aarch64, FPSCR on armhf, read and
// written directly (glibc's fesetenv keeps FPCR.DN as it finds it).
#include "tests/support/floating_point/control_registers.h"
#include "tests/support/floating_point/floating_point_controls.h"

namespace redivu::fp_controls {
namespace {

constexpr std::uint32_t kFlushToZero = 1u << 24;  // FZ, the same bit in FPCR and FPSCR
constexpr std::uint32_t kDefaultNaN = 1u << 25;   // DN

#if defined(__aarch64__)
// FPCR holds controls only; the flags live in FPSR.
constexpr std::uint32_t kStatusBits = 0;
#else
// FPSCR: condition codes N Z C V (31..28), QC (27), IDC (7), and the
// cumulative exception flags (4..0) are status, changed by any comparison or
// inexact operation of the caller's own.
constexpr std::uint32_t kStatusBits = 0xF8000000u | 0x80u | 0x1Fu;
#endif

constexpr Mode kModes[] = {
    {"flush to zero (FZ)", kFlushToZero},
    {"default NaN (DN)", kDefaultNaN},
};

std::uint32_t control_register() { return control_registers::arm_floating_point_control(); }

}  // namespace

std::uint64_t read() { return control_register() & ~kStatusBits; }

std::span<const Mode> modes() { return kModes; }

void set_mode(std::uint32_t bits, bool on) {
    control_registers::set_arm_floating_point_control(on ? (control_register() | bits) : (control_register() & ~bits));
}

}  // namespace redivu::fp_controls
