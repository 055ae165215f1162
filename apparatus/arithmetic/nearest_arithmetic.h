// u × factor + offset with each step rounded to nearest, ties to even, as
// IEEE doubles would round them in the default environment, but computed on
// integers: the result cannot depend on the rounding mode or the exception
// masks the caller has put in MXCSR, and nothing touches MXCSR (reading it
// alone costs more than the whole computation).
//
// Written for a 32-bit machine: 32 × 32 -> 64-bit multiplies, 64-bit
// additions (add/adc), and shifts by constants or by less than 32. A 32-bit
// target then needs no 64-bit shift by a variable count (which compilers
// expand into shift pairs, tests and conditional moves). Whatever depends on
// the position of u's top bit is looked up, not computed.
#pragma once

#include <bit>
#include <cstdint>

#include "apparatus/arithmetic/double_bits.h"

namespace redivu {
namespace nearest_detail {

constexpr std::uint32_t kHighHiddenBit = std::uint32_t{1} << kHighFractionBits;
constexpr std::uint32_t kHalfWord = std::uint32_t{1} << 31;

constexpr std::uint64_t join(std::uint32_t high, std::uint32_t low) { return (std::uint64_t{high} << 32) | low; }

// a × b, where b has up to 54 bits: the bits above the lowest 32 (at most
// 54) and the lowest 32.
struct Product {
    std::uint64_t upper;   // the bits above the lowest 32
    std::uint32_t lowest;  // the lowest 32 bits
};

// In two 32 × 32-bit multiplies, the low one split into its two words at once
// (its low word written as a 32-bit product), so that a 32-bit target never
// holds a 64-bit product, which it would keep on the stack.
constexpr Product multiply_in_words(std::uint32_t a, std::uint32_t b_high, std::uint32_t b_low) {
    const auto low_high = static_cast<std::uint32_t>((std::uint64_t{a} * b_low) >> 32);
    return {std::uint64_t{a} * b_high + low_high, a * b_low};
}

#if defined(__SIZEOF_INT128__)
// In one 64 × 64-bit multiply, where the target has one.
constexpr Product multiply_at_once(std::uint32_t a, std::uint32_t b_high, std::uint32_t b_low) {
    const unsigned __int128 product = static_cast<unsigned __int128>(join(b_high, b_low)) * a;
    return {static_cast<std::uint64_t>(product >> 32), static_cast<std::uint32_t>(product)};
}
#endif

// The form this target computes with. (The proofs, run on a 64-bit target,
// check that the two give the same products: tests/library/arithmetic_proofs.)
constexpr Product multiply(std::uint32_t a, std::uint32_t b_high, std::uint32_t b_low) {
#if defined(__SIZEOF_INT128__)
    return multiply_at_once(a, b_high, b_low);
#else
    return multiply_in_words(a, b_high, b_low);
#endif
}

// The carry out of the addition that gave `sum` from `term` and another
// word. Compilers turn `high + carry_of(...)` after the addition into adc.
constexpr std::uint32_t carry_of(std::uint32_t sum, std::uint32_t term) { return sum < term ? 1 : 0; }

constexpr std::uint32_t high_word(std::uint64_t x) { return static_cast<std::uint32_t>(x >> 32); }
constexpr std::uint32_t low_word(std::uint64_t x) { return static_cast<std::uint32_t>(x); }

// floor((2^84 - 1) / significand) for a 53-bit significand: the largest
// normalized u (top bit set) whose product with it stays below 2^84.
constexpr std::uint32_t largest_short_product_multiplier(std::uint64_t significand) {
    std::uint64_t remainder = (std::uint64_t{1} << 52) - 1;  // (2^84 - 1) >> 32; below the significand
    std::uint32_t quotient = 0;
    for (int bit = 31; bit >= 0; --bit) {
        remainder = (remainder << 1) | 1;  // the next bit of 2^84 - 1, all ones
        quotient <<= 1;
        if (remainder >= significand) {
            remainder -= significand;
            quotient |= 1;
        }
    }
    return quotient;
}

}  // namespace nearest_detail

// u × factor + offset for one factor in [1, 2) and one offset below 8, set at
// construction (at compile time when they are constants).
//
// u is shifted left until its top bit is set; its product with the factor's
// 53-bit significand then has 84 or 85 bits, which of the two being known
// from u alone. Taking twice the significand in the first case, the product
// always has 85 bits, in three words, and the 53 kept are exactly the top and
// middle words. The offset is added at the rounded product's scale.
// Everything that depends on the shift and on the doubling - the multiplier, the
// offset at its scale, the exponent - comes from one row of a table, so that
// the computation itself is a fixed sequence of 32-bit steps.
//
// For u above the offset the rounded product is above the offset too, so the
// sum is below twice the product: one bit at most is rounded off it. The
// other u, at most eight of them, are computed at construction.
//
// The library calls words_above_offset only: its default rows start above the
// offset (channel_table.h checks it). words, operator(), the table of the u up
// to the offset and multiply_add_to_nearest make the form whole for any u; the
// unit tests and the arithmetic proofs run them.
class NearestMultiplyAdd {
public:
    constexpr NearestMultiplyAdd(double factor, std::uint32_t offset) : offset_(offset) {
        using namespace nearest_detail;
        const std::uint64_t significand = (bits_of(factor) & kFractionMask) | (kFractionMask + 1);
        largest_short_ = largest_short_product_multiplier(significand);
        for (std::uint32_t shift = 0; shift < 32; ++shift) {
            for (std::uint32_t doubled = 0; doubled <= 1; ++doubled) {
                // The rounded product is top:middle / 2^scale.
                const std::uint32_t scale = kHighFractionBits + shift + doubled;
                const std::uint64_t multiplier = significand << doubled;
                const std::uint64_t scaled_offset = std::uint64_t{offset} << scale;
                rows_[2 * shift + doubled] = {
                    low_word(multiplier),
                    high_word(multiplier),
                    low_word(scaled_offset),
                    high_word(scaled_offset),
                    // With the hidden bit added to it, this exponent field
                    // makes top:middle / 2^scale a double.
                    (kExponentBias + kFractionBits - 1 - scale) << kHighFractionBits,
                };
            }
        }
        for (std::uint32_t u = 0; u <= offset; ++u) up_to_offset_[u] = words_up_to_offset(u);
    }

    // The double u × factor + offset, as its two words.
    constexpr DoubleWords words(std::uint32_t u) const {
        return u <= offset_ ? up_to_offset_[u] : words_above_offset(u);
    }

    // The same for a u known to be above the offset.
    constexpr DoubleWords words_above_offset(std::uint32_t u) const {
        using namespace nearest_detail;
        const Sum sum = sum_of(u);
        // Up to 53 bits (the sum did not reach the next power of two): done.
        if (sum.top < 2 * kHighHiddenBit) return {sum.middle, sum.top + sum.exponent_field_less_one};
        // 54 bits: one bit to round off, ties to even, by adding the bit
        // above it before halving.
        const std::uint64_t rounded = (join(sum.top, sum.middle) + ((sum.middle >> 1) & 1)) >> 1;
        return {low_word(rounded), high_word(rounded) + sum.exponent_field_less_one + kOneBitUp};
    }

    constexpr double operator()(std::uint32_t u) const { return double_from_words(words(u)); }

private:
    static constexpr std::uint32_t kOneBitUp = std::uint32_t{1} << kHighFractionBits;

    // (Eight words, so that a row's address is one shift away from its index.)
    struct alignas(32) Row {
        std::uint32_t multiplier_low;  // the factor's significand, or twice it
        std::uint32_t multiplier_high;
        std::uint32_t offset_low;  // offset × 2^scale
        std::uint32_t offset_high;
        std::uint32_t exponent_field_less_one;
    };

    // The product rounded to 53 bits plus the offset, top:middle / 2^scale,
    // and the exponent field that goes with the scale.
    struct Sum {
        std::uint32_t top;
        std::uint32_t middle;
        std::uint32_t exponent_field_less_one;
    };

    constexpr Sum sum_of(std::uint32_t u) const {
        using namespace nearest_detail;
        const auto shift = static_cast<std::uint32_t>(std::countl_zero(u));
        const std::uint32_t normalized = u << shift;
        const Row &row = rows_[2 * shift + (normalized <= largest_short_ ? 1 : 0)];

        // normalized × multiplier = kept × 2^32 + tail, with 2^84 <= it < 2^85,
        // rounded to nearest: kept goes up when tail is above one half, or at
        // one half when kept is odd, that is when tail with the lowest bit of
        // kept put into its own lowest bit is above one half.
        const Product product = multiply(normalized, row.multiplier_high, row.multiplier_low);
        const std::uint64_t kept = product.upper;
        const std::uint32_t tail = product.lowest | (low_word(kept) & 1);
        const std::uint64_t sum = kept + (tail > kHalfWord ? 1 : 0) + join(row.offset_high, row.offset_low);
        return {high_word(sum), low_word(sum), row.exponent_field_less_one};
    }

    // u from 0 to the offset: the sum may have up to three bits beyond 53
    // (1 × 1.1 + 7 has 56), rounded off to nearest, ties to even: adding one
    // half less one, plus the lowest bit kept, then shifting.
    constexpr DoubleWords words_up_to_offset(std::uint32_t u) const {
        using namespace nearest_detail;
        if (u == 0) return unsigned_to_double_words(offset_);
        const Sum sum = sum_of(u);
        const auto excess = static_cast<std::uint32_t>(31 - std::countl_zero(sum.top)) - kHighFractionBits;
        if (excess == 0) return {sum.middle, sum.top + sum.exponent_field_less_one};
        const std::uint32_t adjustment = (((sum.middle >> excess) & 1) + (std::uint32_t{1} << excess) - 1) >> 1;
        const std::uint32_t rounded_middle = sum.middle + adjustment;
        const std::uint32_t rounded_top = sum.top + carry_of(rounded_middle, adjustment);
        // A significand rounded up to 2^53 carries into the exponent field.
        return {(rounded_middle >> excess) | (rounded_top << (32 - excess)),
                (rounded_top >> excess) + sum.exponent_field_less_one + excess * kOneBitUp};
    }

    std::uint32_t offset_;
    std::uint32_t largest_short_{};  // normalized u up to this take twice the significand
    Row rows_[64]{};                 // by 2 × shift + doubled
    DoubleWords up_to_offset_[8]{};  // u × factor + offset for u up to the offset
};

// One-off form, for a factor and an offset known only at run time.
constexpr double multiply_add_to_nearest(std::uint32_t u, double factor, std::uint32_t offset) {
    return NearestMultiplyAdd(factor, offset)(u);
}

}  // namespace redivu
