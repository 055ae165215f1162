// u × factor + offset with each step rounded to nearest, ties to even, as
// IEEE doubles would round them in the default environment, but computed on
// integers: the result cannot depend on the rounding mode or the exception
// masks the caller has put in MXCSR, and nothing touches MXCSR (reading it
// alone costs more than the whole computation).
//
// Everything is done on 32-bit words: 32 × 32 -> 64-bit multiplies split at
// once, additions whose carries a 32-bit target turns into add/adc, and shifts
// by less than 32. A 32-bit target then needs no 64-bit shift by a variable
// count (which compilers expand into shift pairs, tests and conditional
// moves), and no 64-bit value that the compiler would keep on the stack.
#pragma once

#include <bit>
#include <cstdint>

#include "apparatus/arithmetic/double_bits.h"

namespace redivu {
namespace nearest_detail {

constexpr int kHighFractionBits = kFractionBits - 32;  // fraction bits in a double's high word
constexpr std::uint32_t kHighHiddenBit = std::uint32_t{1} << kHighFractionBits;
constexpr std::uint32_t kHalfWord = std::uint32_t{1} << 31;

constexpr std::uint64_t join(std::uint32_t high, std::uint32_t low) { return (std::uint64_t{high} << 32) | low; }

// a × b, all 64 bits, as two words. (The high word is written as a product's
// high part and the low word as a 32-bit product: the compiler then never
// holds a 64-bit product, which a 32-bit target may keep on the stack.)
struct WordPair {
    std::uint32_t high;
    std::uint32_t low;
};
constexpr WordPair multiply(std::uint32_t a, std::uint32_t b) {
    return {static_cast<std::uint32_t>((std::uint64_t{a} * b) >> 32), a * b};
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
// middle words. The offset is added at the rounded product's scale: the sum
// stays below 2^56, so at most three bits are rounded off it. Everything that
// depends on the shift and on the doubling comes from one row of a table.
class NearestMultiplyAdd {
public:
    constexpr NearestMultiplyAdd(double factor, std::uint32_t offset)
        : offset_words_(unsigned_to_double_words(offset)) {
        using namespace nearest_detail;
        const std::uint64_t significand = (bits_of(factor) & kFractionMask) | (kFractionMask + 1);
        significand_ = significand;
        largest_short_ = largest_short_product_multiplier(significand);
        for (std::uint32_t shift = 0; shift < 32; ++shift) {
            for (std::uint32_t doubled = 0; doubled <= 1; ++doubled) {
                // The rounded product is top:middle / 2^scale.
                const std::uint32_t scale = kHighFractionBits + shift + doubled;
                const std::uint64_t scaled_offset = std::uint64_t{offset} << scale;
                rows_[2 * shift + doubled] = {
                    scaled_offset,
                    // With the hidden bit added to it, this exponent field
                    // makes top:middle / 2^scale a double.
                    (kExponentBias + kFractionBits - 1 - scale) << kHighFractionBits,
                };
            }
        }
    }

    // The double u × factor + offset, as its two words.
    constexpr DoubleWords words(std::uint32_t u) const { return u == 0 ? offset_words_ : words_above_zero(u); }

    // The same for a u known to be above zero.
    constexpr DoubleWords words_above_zero(std::uint32_t u) const {
        using namespace nearest_detail;
        const auto shift = static_cast<std::uint32_t>(std::countl_zero(u));
        const std::uint32_t normalized = u << shift;
        const std::uint32_t doubled = normalized <= largest_short_ ? 1 : 0;
        // The significand, or twice it: shifted here rather than loaded with
        // the row, so that the multiplications need not wait for the row.
        const std::uint32_t multiplier_low = low_word(significand_) << doubled;
        const std::uint32_t multiplier_high =
            (high_word(significand_) << doubled) | ((low_word(significand_) >> 31) & doubled);
        const Row &row = rows_[2 * shift + doubled];

        // normalized × multiplier = kept × 2^32 + low, with 2^84 <= it < 2^85,
        // rounded to nearest: kept goes up when low is above one half, or at
        // one half when kept is odd, that is when low with the lowest bit of
        // kept put into its own lowest bit is above one half. The carry goes
        // in with the offset, added at the rounded product's scale.
        const std::uint64_t low_product = std::uint64_t{normalized} * multiplier_low;
        const std::uint64_t kept = std::uint64_t{normalized} * multiplier_high + high_word(low_product);
        const std::uint32_t tail = low_word(low_product) | (low_word(kept) & 1);
        const std::uint32_t round_up = carry_of(tail + (kHalfWord - 1), tail);
        const std::uint64_t sum = kept + round_up + row.scaled_offset;
        const std::uint32_t top = high_word(sum);
        const std::uint32_t middle = low_word(sum);

        // Up to 53 bits (the sum did not reach the next power of two): done.
        if (top < 2 * kHighHiddenBit) return {middle, top + row.exponent_field_less_one};
        // 54 bits, the usual way across: one bit to round off, with constant shifts.
        constexpr std::uint32_t kOneBitUp = std::uint32_t{1} << kHighFractionBits;
        if (top < 4 * kHighHiddenBit) {
            const std::uint32_t adjustment = (middle >> 1) & 1;
            const std::uint32_t rounded_middle = middle + adjustment;
            const std::uint32_t rounded_top = top + carry_of(rounded_middle, adjustment);
            return {(rounded_middle >> 1) | (rounded_top << 31),
                    (rounded_top >> 1) + row.exponent_field_less_one + kOneBitUp};
        }

        // 2 or 3 bits beyond 53 (small u, large offset), rounded off to
        // nearest, ties to even: adding one half less one, plus the lowest
        // bit kept, then shifting.
        const std::uint32_t excess = static_cast<std::uint32_t>(31 - std::countl_zero(top)) - kHighFractionBits;
        const std::uint32_t adjustment = (((middle >> excess) & 1) + (std::uint32_t{1} << excess) - 1) >> 1;
        const std::uint32_t rounded_middle = middle + adjustment;
        const std::uint32_t rounded_top = top + carry_of(rounded_middle, adjustment);
        const std::uint32_t result_low = (rounded_middle >> excess) | (rounded_top << (32 - excess));
        // A significand rounded up to 2^53 carries into the exponent field.
        const std::uint32_t result_high =
            (rounded_top >> excess) + row.exponent_field_less_one + excess * kOneBitUp;
        return {result_low, result_high};
    }

    constexpr double operator()(std::uint32_t u) const { return double_from_words(words(u)); }

private:
    // (Four words, so that a row's address is one shift away from its index.)
    struct alignas(16) Row {
        std::uint64_t scaled_offset;  // offset × 2^scale
        std::uint32_t exponent_field_less_one;
    };

    DoubleWords offset_words_;
    std::uint64_t significand_{};    // of the factor
    std::uint32_t largest_short_{};  // normalized u up to this take twice the significand
    Row rows_[64]{};                 // by 2 × shift + doubled
};

// One-off form, for a factor and an offset known only at run time.
constexpr double multiply_add_to_nearest(std::uint32_t u, double factor, std::uint32_t offset) {
    return NearestMultiplyAdd(factor, offset)(u);
}

}  // namespace redivu
