// The host conditions a conversion must be indifferent to: the four IEEE
// rounding modes; and the exceptions it must never raise.
#pragma once

#include <cfenv>

namespace redivu::fuzz {

inline constexpr int kRoundingModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

// Invalid operation, division by zero and overflow: a host running with any
// of them unmasked would take a trap.
inline constexpr int kForbiddenExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

}  // namespace redivu::fuzz
