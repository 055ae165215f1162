// What this CPU does with the x87 precision control. The floating-point
// states the suites try are tests/support/floating_point/hostile_floating_point.h.
#pragma once

namespace redivu::wine {

// True when this CPU loads a double onto the x87 stack exactly under single
// precision control, as the architecture defines. Some CPU emulators cut the
// loaded value to 24 bits; results under such a control word are then not
// the library's doing.
bool x87_loads_doubles_exactly_at_single_precision();

}  // namespace redivu::wine
