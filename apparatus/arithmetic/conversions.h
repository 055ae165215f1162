// The conversions between the integers and doubles that cross the library's
// boundary, both ways, on the bits of the double (see double_bits.h): no
// result depends on the caller's floating-point settings and no argument
// raises a floating-point exception. The channel table widens its default
// output row with widen_unsigned as well.
#pragma once

#include <cstdint>

#include "apparatus/arithmetic/double_bits.h"

namespace redivu {

inline constexpr std::int32_t kInt32Unfit = INT32_MIN;

// Nearest integer, ties to even; kInt32Unfit for NaN, infinities and values
// whose rounding falls outside int32.
//
// Works on the two 32-bit halves of the double, so that a 32-bit target needs
// no 64-bit shifts. Only |x| >= 2^31 needs a range test: below it the
// magnitude rounds to at most 2^31, whose pattern 0x80000000 is kInt32Unfit
// with either sign, and -2^31 is the one value of that pattern that fits.
constexpr std::int32_t to_int32(DoubleWords x) {
    const std::uint32_t high = x.high;
    const std::uint32_t low = x.low;

    constexpr unsigned kBiasedExponentOfHalf = kExponentBias - 1;  // [0.5, 1)
    const unsigned exponent = (high >> kHighFractionBits) & kExponentAllOnes;
    // |x| in [0.5, 2^31) exactly when this is in [0, 31].
    const unsigned above_half = exponent - kBiasedExponentOfHalf;
    if (above_half > 31) return exponent < kBiasedExponentOfHalf ? 0 : kInt32Unfit;

    // The 32 leading significand bits: |x| = leading / 2^(32 - above_half).
    constexpr std::uint32_t kLeadingOne = std::uint32_t{1} << 31;
    constexpr int kLowBitsInLeading = 32 - 1 - kHighFractionBits;  // 11
    const std::uint32_t leading =
        kLeadingOne | static_cast<std::uint32_t>(((std::uint64_t{high} << 32) | low) >> (32 - kLowBitsInLeading));
    const std::uint32_t whole = (leading >> 1) >> (31 - above_half);
    // The bits below the binary point, the first one weighing one half, with
    // the lowest bit of `whole` put into their lowest bit: then they are
    // above one half exactly when the fraction is, or when it is one half
    // and whole is odd. The low bits that did not fit in `leading` follow.
    const std::uint64_t below_point =
        (std::uint64_t{(leading << above_half) | (whole & 1)} << 32) | (low << kLowBitsInLeading);
    const std::uint32_t magnitude = whole + (below_point > (std::uint64_t{kLeadingOne} << 32) ? 1u : 0u);

    const std::uint32_t sign_mask = std::uint32_t{0} - (high >> 31);
    return static_cast<std::int32_t>((magnitude ^ sign_mask) - sign_mask);
}

constexpr std::int32_t to_int32(double x) { return to_int32(words_of(x)); }

// The 32-bit pattern of n read as unsigned, converted exactly: 2^52 + n is a
// double whose low mantissa bits are n, and subtracting 2^52 is exact. This
// keeps the conversion in SSE on 32-bit x86, where the compiler would go
// through the x87 (and its precision setting) for an unsigned operand; on
// 64-bit x86 it is shorter than unsigned_to_double_words (double_bits.h). The sign
// is cleared because 2^52 - 2^52 is -0 when the caller rounds downward.
constexpr double widen_unsigned(std::int32_t n) {
    constexpr std::uint64_t kTwoPow52Bits = 0x4330000000000000;
    const double two_pow_52_plus_n = double_from_bits(kTwoPow52Bits | static_cast<std::uint32_t>(n));
    return double_from_bits(bits_of(two_pow_52_plus_n - double_from_bits(kTwoPow52Bits)) & ~kSignBit);
}

}  // namespace redivu
