/*
 * Tests the CPU by passing one double through the x87 under single precision control and comparing
 * bits.
 */
#include "tests/hosts/wine/floating_point_state.h"

#include <bit>
#include <cstdint>

namespace redivu::wine {

bool x87_loads_doubles_exactly_at_single_precision() {
    // 1 + 2^-40 needs 41 significant bits.
    const double wide = std::bit_cast<double>(std::uint64_t{0x3FF0000000001000});
    const std::uint16_t single_precision = 0x007F;
    std::uint16_t saved = 0;
    double stored = 0;
    // The control word is saved first and reloaded last, so the caller's precision setting
    // survives the probe.
    asm volatile(
        "fnstcw %0\n\t"
        "fldcw %2\n\t"
        "fldl %3\n\t"
        "fstpl %1\n\t"
        "fldcw %0"
        : "=m"(saved), "=m"(stored)
        : "m"(single_precision), "m"(wide));
    return std::bit_cast<std::uint64_t>(stored) == std::bit_cast<std::uint64_t>(wide);
}

}  // namespace redivu::wine
