// widen_unsigned on any int32: the unsigned reading of its bits, to the bit
// (a zero must stay +0.0), in every rounding mode, without raising a
// floating-point exception; and to_int32 takes the widened value back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apparatus/arithmetic/conversions.h"
#include "tests/library/fuzz/fenv_checks.h"
#include "tests/support/model/integer_model.h"

namespace {

void fail(const char *what, std::int32_t n, double got, double expected) {
    std::fprintf(stderr, "widen_unsigned(%d): %s: got %a, expected %a\n", n, what, got, expected);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::uint32_t pattern = 0;
    std::memcpy(&pattern, data, size < sizeof pattern ? size : sizeof pattern);
    const std::int32_t n = static_cast<std::int32_t>(pattern);
    const double expected = redivu::model::model_widen_unsigned(n);

    for (const int mode : redivu::fuzz::kRoundingModes) {
        std::fesetround(mode);
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile std::int32_t argument = n;  // computed at run time, in this mode
        const double got = redivu::widen_unsigned(argument);
        const bool raised = std::fetestexcept(redivu::fuzz::kForbiddenExceptions) != 0;
        std::fesetround(FE_TONEAREST);
        if (raised) fail("raised a floating-point exception", n, got, expected);
        if (redivu::bits_of(got) != redivu::bits_of(expected)) fail("wrong bits", n, got, expected);
    }

    const std::int32_t back = redivu::to_int32(redivu::widen_unsigned(n));
    if (back != (n >= 0 ? n : INT32_MIN)) {
        fail("to_int32 does not take it back", n, static_cast<double>(back), expected);
    }
    return 0;
}
