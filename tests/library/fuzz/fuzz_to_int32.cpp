// to_int32 on any bit pattern: equal to the integer model in every rounding
// mode, equal to the hardware's nearest-even rounding whenever that fits,
// and never raising a floating-point exception.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apparatus/arithmetic/conversions.h"
#include "tests/library/fuzz/fenv_checks.h"
#include "tests/support/model/integer_model.h"

namespace {

void fail(const char *what, double x, std::int32_t got, std::int32_t expected) {
    std::fprintf(stderr, "to_int32(%a): %s: got %d, expected %d\n", x, what, got, expected);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
    const double x = redivu::double_from_bits(bits);
    const std::int32_t expected = redivu::model::model_to_int32(x);

    for (const int mode : redivu::fuzz::kRoundingModes) {
        std::fesetround(mode);
        std::feclearexcept(FE_ALL_EXCEPT);
        const std::int32_t got = redivu::to_int32(x);
        const bool raised = std::fetestexcept(redivu::fuzz::kForbiddenExceptions) != 0;
        std::fesetround(FE_TONEAREST);
        if (raised) fail("raised a floating-point exception", x, got, expected);
        if (got != expected) fail("differs from the integer model", x, got, expected);
    }

    // A second opinion from the hardware where the value is in range.
    if (std::isfinite(x) && std::fabs(x) < 2147483648.0) {
        const double nearest = std::nearbyint(x);
        if (nearest >= -2147483648.0 && nearest <= 2147483647.0 && static_cast<std::int32_t>(nearest) != expected) {
            fail("model differs from nearbyint", x, static_cast<std::int32_t>(nearest), expected);
        }
    }
    return 0;
}
