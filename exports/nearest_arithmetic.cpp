#include "exports/nearest_arithmetic.h"

#include <xmmintrin.h>

namespace redivu {
namespace {

// Round to nearest, every exception masked, no flush to zero: the state the
// library's results are defined in.
constexpr unsigned kNearestAllMasked = 0x1F80;

}  // namespace

double multiply_add_to_nearest(double x, double factor, double offset) {
    const unsigned callers_state = _mm_getcsr();
    _mm_setcsr(kNearestAllMasked);
    // The empty statements tie the operands and the result to the switches,
    // so the compiler cannot move the arithmetic outside them.
    asm volatile("" : "+x"(x), "+x"(factor), "+x"(offset));
    const double product = x * factor;
    double sum = product + offset;
    asm volatile("" : "+x"(sum));
    _mm_setcsr(callers_state);
    return sum;
}

}  // namespace redivu
