// An independent model of the library's double-to-int32 rounding, written
// from the definition with exact integer arithmetic on the double's fields:
// |x| = M * 2^E, rounded to nearest with ties to even, -2^31 when the result
// does not fit or x is not finite. 64-bit integers only, so that it builds on
// every target. Shares no code or method with the library's version.
#pragma once

#include <cstdint>
#include <cstring>

namespace redivu::model {

inline std::int32_t model_to_int32(double x) {
    constexpr std::int32_t kUnfit = INT32_MIN;
    constexpr int kFractionBits = 52;
    constexpr int kExponentBias = 1075;  // 1023 + 52: the exponent of M's last bit
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased_exponent = static_cast<int>((bits >> kFractionBits) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << kFractionBits) - 1);
    if (biased_exponent == 0x7FF) return kUnfit;

    // The exact value is M * 2^E, M below 2^53.
    const std::uint64_t m = biased_exponent == 0 ? fraction : fraction | (std::uint64_t{1} << kFractionBits);
    const int e = (biased_exponent == 0 ? 1 : biased_exponent) - kExponentBias;
    if (m == 0) return 0;
    // E >= 0 only for normal numbers, M >= 2^52: far outside int32.
    if (e >= 0) return kUnfit;

    std::uint64_t magnitude = 0;  // stays 0 when 2^-E exceeds 2M: below one half
    const int s = -e;
    if (s < 64) {
        const std::uint64_t whole = m >> s;
        const std::uint64_t remainder = m & ((std::uint64_t{1} << s) - 1);
        const std::uint64_t half = std::uint64_t{1} << (s - 1);  // one half in units of 2^-s
        magnitude = whole;
        if (remainder > half || (remainder == half && (whole % 2) == 1)) magnitude += 1;
    }
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < INT32_MIN || value > INT32_MAX) return kUnfit;
    return static_cast<std::int32_t>(value);
}

// The 32-bit pattern as an unsigned integer, converted by the compiler: every
// uint32 is exactly a double.
inline double model_widen_unsigned(std::int32_t n) { return static_cast<double>(static_cast<std::uint32_t>(n)); }

}  // namespace redivu::model
