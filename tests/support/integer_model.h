// An independent model of the library's double-to-int32 rounding, written
// from the definition with exact wide-integer arithmetic: |x| = M * 2^E,
// rounded to nearest with ties to even, -2^31 when the result does not fit
// or x is not finite. Shares no code or method with the library's version.
#pragma once

#include <cstdint>
#include <cstring>

namespace redivu::model {

inline std::int32_t model_to_int32(double x) {
    using Wide = __int128;
    constexpr std::int32_t kUnfit = INT32_MIN;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased_exponent == 0x7FF) return kUnfit;

    // The exact value is M * 2^E.
    const Wide m = biased_exponent == 0 ? Wide(fraction) : Wide(fraction | (std::uint64_t{1} << 52));
    const int e = (biased_exponent == 0 ? 1 : biased_exponent) - 1075;
    if (m == 0) return 0;

    Wide magnitude;
    if (e >= 0) {
        // At least 2^52 * 2^12 = 2^64 beyond this: far outside int32.
        if (e > 12) return kUnfit;
        magnitude = m << e;
    } else if (-e > 100) {
        magnitude = 0;  // below 2^53 / 2^101: nowhere near one half
    } else {
        const int s = -e;
        const Wide whole = m >> s;
        const Wide remainder = m - (whole << s);
        const Wide one = Wide(1) << s;  // the value 1 in units of 2^-s
        magnitude = whole;
        if (2 * remainder > one || (2 * remainder == one && (whole % 2) == 1)) magnitude += 1;
    }
    const Wide value = negative ? -magnitude : magnitude;
    if (value < Wide(INT32_MIN) || value > Wide(INT32_MAX)) return kUnfit;
    return static_cast<std::int32_t>(value);
}

// The 32-bit pattern as an unsigned integer, converted by the compiler: every
// uint32 is exactly a double.
inline double model_widen_unsigned(std::int32_t n) {
    return static_cast<double>(static_cast<std::uint32_t>(n));
}

}  // namespace redivu::model
