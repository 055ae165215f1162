// Conversions between the integers and doubles that cross the library's
// boundary, on the bits of the double (see apparatus/arithmetic/double_bits.h):
// no result depends on the caller's floating-point settings and no argument
// raises a floating-point exception.
#pragma once

#include <cstdint>

#include "apparatus/arithmetic/double_bits.h"

namespace redivu {

inline constexpr std::int32_t kInt32Unfit = INT32_MIN;

// Nearest integer, ties to even; kInt32Unfit for NaN, infinities and values
// whose rounding falls outside int32.
constexpr std::int32_t to_int32(double x) {
    const std::uint64_t bits = bits_of(x);
    const bool negative = (bits >> 63) != 0;
    const unsigned exponent = static_cast<unsigned>(bits >> kFractionBits) & kExponentAllOnes;

    if (exponent == kExponentAllOnes) return kInt32Unfit;         // NaN or infinity
    if (exponent < kExponentBias - 1) return 0;                   // |x| < 0.5, denormals, zeros
    if (exponent >= kExponentBias + kFractionBits) return kInt32Unfit;  // |x| >= 2^52

    // |x| = significand / 2^shift with 1 <= shift <= 53.
    const std::uint64_t significand = (bits & kFractionMask) | (kFractionMask + 1);
    const unsigned shift = kExponentBias + kFractionBits - exponent;
    std::uint64_t magnitude = significand >> shift;
    const std::uint64_t remainder = significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (remainder > half || (remainder == half && (magnitude & 1) != 0)) ++magnitude;

    constexpr std::uint64_t kLargestMagnitude = std::uint64_t{1} << 31;
    if (negative) {
        if (magnitude > kLargestMagnitude) return kInt32Unfit;
        return static_cast<std::int32_t>(std::uint32_t{0} - static_cast<std::uint32_t>(magnitude));
    }
    if (magnitude >= kLargestMagnitude) return kInt32Unfit;
    return static_cast<std::int32_t>(magnitude);
}

}  // namespace redivu
