// Conversions between the integers and doubles that cross the library's
// boundary. They work on the bits of the double with integer arithmetic, so
// that no result depends on the caller's rounding mode or x87 precision, and
// no argument - NaN, signaling NaN, infinity - can raise a floating-point
// exception in a host that runs with exceptions unmasked.
#pragma once

#include <bit>
#include <cstdint>

namespace redivu {

constexpr std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }

constexpr double double_from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

inline constexpr std::int32_t kInt32Unfit = INT32_MIN;

// The layout of an IEEE 754 double.
inline constexpr int kFractionBits = 52;
inline constexpr int kExponentBias = 1023;
inline constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
inline constexpr unsigned kExponentAllOnes = 0x7FF;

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

inline constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

// The 32-bit pattern of n read as unsigned, converted exactly: 2^52 + n is a
// double whose low mantissa bits are n, and subtracting 2^52 is exact. This
// keeps the conversion in SSE on 32-bit x86, where the compiler would go
// through the x87 (and its precision setting) for an unsigned operand. The
// sign is cleared because 2^52 - 2^52 is -0 when the caller rounds downward.
constexpr double widen_unsigned(std::int32_t n) {
    constexpr std::uint64_t kTwoPow52Bits = 0x4330000000000000;
    const double two_pow_52_plus_n =
        double_from_bits(kTwoPow52Bits | static_cast<std::uint32_t>(n));
    return double_from_bits(bits_of(two_pow_52_plus_n - double_from_bits(kTwoPow52Bits)) & ~kSignBit);
}

// v > bound for a positive, finite bound, decided on the bits: positive
// doubles order like their bit patterns, negatives and NaNs are never
// greater. Unlike a floating-point comparison it cannot signal on a NaN.
constexpr bool greater_than_positive(double v, double bound) {
    constexpr std::uint64_t kInfinityBits = 0x7FF0000000000000;
    const std::uint64_t bits = bits_of(v);
    return bits > bits_of(bound) && bits <= kInfinityBits;
}

}  // namespace redivu
