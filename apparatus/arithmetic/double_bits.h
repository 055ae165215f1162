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

// A double as its two 32-bit words, in memory order. A 32-bit target keeps
// the words in two registers (and returns them in two), where a double or a
// 64-bit integer would be put on the stack, which it then realigns.
static_assert(std::endian::native == std::endian::little, "the low word of a double comes first");
struct DoubleWords {
    std::uint32_t low;
    std::uint32_t high;
};
constexpr DoubleWords words_of(double x) { return std::bit_cast<DoubleWords>(x); }
constexpr double double_from_words(DoubleWords words) {
    return std::bit_cast<double>((std::uint64_t{words.high} << 32) | words.low);
}

// The layout of an IEEE 754 double.
inline constexpr int kFractionBits = 52;
inline constexpr int kExponentBias = 1023;
inline constexpr int kHighFractionBits = kFractionBits - 32;  // fraction bits in a double's high word
inline constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
inline constexpr unsigned kExponentAllOnes = 0x7FF;

inline constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

// The double of n, exactly, on integers: n shifted until its top bit is set
// is the significand (its top bit, the hidden one, is added to the exponent
// field rather than masked off), the shift gives the exponent. Zero is +0
// whatever the caller's rounding mode, and no floating-point unit is
// involved, so nothing depends on its state.
constexpr DoubleWords unsigned_to_double_words(std::uint32_t n) {
    if (n == 0) return {0, 0};
    const auto shift = static_cast<std::uint32_t>(std::countl_zero(n));
    const std::uint32_t normalized = n << shift;
    const std::uint32_t exponent_field_less_one = kExponentBias + 31 - 1 - shift;
    return {normalized << (kHighFractionBits + 1),
            (normalized >> (31 - kHighFractionBits)) + (exponent_field_less_one << kHighFractionBits)};
}

constexpr DoubleWords signed_to_double_words(std::int32_t n) {
    const auto pattern = static_cast<std::uint32_t>(n);
    const std::uint32_t sign = pattern & (std::uint32_t{1} << 31);
    const DoubleWords magnitude = unsigned_to_double_words(sign != 0 ? std::uint32_t{0} - pattern : pattern);
    return {magnitude.low, magnitude.high | sign};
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
