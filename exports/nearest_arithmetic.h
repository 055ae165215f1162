// Arithmetic whose every step rounds to nearest, whatever rounding mode the
// caller has put in MXCSR.
#pragma once

namespace redivu {

// x * factor rounded to a double, then + offset rounded to a double, both to
// nearest with ties to even. The caller's MXCSR (mode, masks and sticky
// flags) is set aside for the two operations and put back unchanged.
double multiply_add_to_nearest(double x, double factor, double offset);

}  // namespace redivu
