// Exact arithmetic on the bits of IEEE 754 doubles. Everything here works with
// integer instructions only, so that no result depends on the caller's
// rounding mode or x87 precision, and no argument - NaN, signaling NaN,
// infinity - can raise a floating-point exception in a host that runs with
// exceptions unmasked.
#pragma once

#include <bit>
#include <cstdint>

namespace redivu {

constexpr std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }

constexpr double double_from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// The layout of an IEEE 754 double.
inline constexpr int kFractionBits = 52;
inline constexpr int kExponentBias = 1023;
inline constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
inline constexpr unsigned kExponentAllOnes = 0x7FF;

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
