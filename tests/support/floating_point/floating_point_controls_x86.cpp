// Floating-point controls on x86-64: MXCSR and the x87 control word.
#include <xmmintrin.h>

#include "tests/support/floating_point/control_registers.h"
#include "tests/support/floating_point/floating_point_controls.h"

namespace redivu::fp_controls {
namespace {

constexpr std::uint32_t kMxcsrFlags = 0x3F;
constexpr std::uint32_t kDenormalsAreZero = 0x0040;
constexpr std::uint32_t kFlushToZero = 0x8000;
constexpr int kX87WordShift = 32;

constexpr Mode kModes[] = {
    {"flush to zero (MXCSR.FTZ)", kFlushToZero},
    {"denormals are zero (MXCSR.DAZ)", kDenormalsAreZero},
};

}  // namespace

// Packs both controls into one number, MXCSR in the low half: 0x027F and 0x1FA0 give
// 0x0000027F00001F80, the raised flag 0x20 being masked off.
std::uint64_t read() {
    // Widened to 64 bits first, because shifting a 32-bit operand by 32 is undefined.
    const std::uint64_t x87_control = control_registers::x87_control_word();
    return (x87_control << kX87WordShift) | (_mm_getcsr() & ~kMxcsrFlags);
}

std::span<const Mode> modes() { return kModes; }

// Touches MXCSR alone, since kModes holds no x87 bits.
void set_mode(std::uint32_t bits, bool on) { _mm_setcsr(on ? (_mm_getcsr() | bits) : (_mm_getcsr() & ~bits)); }

}  // namespace redivu::fp_controls
