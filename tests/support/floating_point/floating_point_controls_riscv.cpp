// Floating-point controls on RISC-V: the rounding mode (frm) of fcsr, through
// glibc's <fpu_control.h>. The F and D extensions have no other mode: no
// flush-to-zero (subnormals are always kept) and every NaN result is the
// canonical one, so a host can only change the rounding direction.
#include <fpu_control.h>

#include "tests/support/floating_point/floating_point_controls.h"

namespace redivu::fp_controls {
namespace {

// fcsr: the accrued exception flags NV DZ OF UF NX (4..0) are status, set by
// any inexact operation of the caller's own; frm (7..5) is control.
constexpr std::uint32_t kStatusBits = 0x1Fu;

fpu_control_t control_register() {
    fpu_control_t value = 0;
    _FPU_GETCW(value);
    return value;
}

}  // namespace

std::uint64_t read() { return control_register() & ~kStatusBits; }

std::span<const Mode> modes() { return {}; }

void set_mode(std::uint32_t bits, bool on) {
    const fpu_control_t value = on ? (control_register() | bits) : (control_register() & ~bits);
    _FPU_SETCW(value);
}

}  // namespace redivu::fp_controls
