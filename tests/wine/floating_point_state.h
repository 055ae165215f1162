// Floating-point control settings a host may run with, and the sticky flags
// the library must never leave set.
#pragma once

#include <cstdint>

namespace redivu::wine {

struct FloatingPointState {
    std::uint16_t x87_control;
    std::uint32_t mxcsr;
};

// What Windows gives a new thread: 53-bit x87 precision, round to nearest,
// every exception masked, in both units.
inline constexpr FloatingPointState kDefaultState{0x027F, 0x1F80};

// Invalid operation, zero divide and overflow: the same bits in the x87
// status word and in MXCSR.
inline constexpr std::uint32_t kForbiddenFlags = 0x0001 | 0x0004 | 0x0008;
// MXCSR: the flag bits; the rest is control.
inline constexpr std::uint32_t kMxcsrFlags = 0x003F;

// True when this CPU loads a double onto the x87 stack exactly under single
// precision control, as the architecture defines. Some CPU emulators cut the
// loaded value to 24 bits; results under such a control word are then not
// the library's doing.
bool x87_loads_doubles_exactly_at_single_precision();

}  // namespace redivu::wine
