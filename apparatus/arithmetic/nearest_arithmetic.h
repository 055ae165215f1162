// u × factor + offset with each step rounded to nearest, ties to even, as
// IEEE doubles would round them in the default environment, but computed on
// integers: the result cannot depend on the rounding mode or the exception
// masks the caller has put in MXCSR, and nothing touches MXCSR (reading it
// alone costs more than the whole computation).
#pragma once

#include <bit>
#include <cstdint>

#include "apparatus/arithmetic/double_bits.h"

namespace redivu {
namespace nearest_detail {

constexpr int kSignificandBits = kFractionBits + 1;

// An exact value significand × 2^exponent.
struct Scaled {
    std::uint64_t significand;
    int exponent;
};

// Rounds significand (with `sticky` standing for non-zero bits below it) to
// 53 bits, ties to even.
constexpr Scaled round_to_53_bits(std::uint64_t significand, int exponent, bool sticky) {
    const int length = 64 - std::countl_zero(significand);
    if (length <= kSignificandBits) return {significand, exponent};
    const int shift = length - kSignificandBits;
    std::uint64_t kept = significand >> shift;
    const std::uint64_t dropped = significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (dropped > half || (dropped == half && (sticky || (kept & 1) != 0))) ++kept;
    if (kept >> kSignificandBits != 0) {  // rounded up to the next power of two
        kept >>= 1;
        return {kept, exponent + shift + 1};
    }
    return {kept, exponent + shift};
}

// The double significand × 2^exponent, for a normal, exactly representable value.
constexpr double to_double(Scaled value) {
    if (value.significand == 0) return 0.0;
    const int length = 64 - std::countl_zero(value.significand);
    const std::uint64_t normalized = value.significand << (kSignificandBits - length);
    const int exponent = value.exponent + length - 1;
    return double_from_bits((static_cast<std::uint64_t>(exponent + kExponentBias) << kFractionBits) |
                            (normalized & kFractionMask));
}

}  // namespace nearest_detail

// For a factor in [1, 2) and an offset below 8: the product u × factor is
// below 2^33 and its last bit weighs between 2^-52 and 2^-20, so the offset
// counted in that bit stays below 2^55 and the sum fits in 64 bits.
constexpr double multiply_add_to_nearest(std::uint32_t u, double factor, std::uint32_t offset) {
    using namespace nearest_detail;
    const std::uint64_t factor_significand = (bits_of(factor) & kFractionMask) | (kFractionMask + 1);
    constexpr int kFactorExponent = -kFractionBits;  // factor in [1, 2)

    // u × factor_significand, up to 85 bits, as high × 2^32 + low.
    const std::uint64_t low_product = u * (factor_significand & 0xFFFFFFFF);
    const std::uint64_t high = u * (factor_significand >> 32) + (low_product >> 32);
    const std::uint32_t low = static_cast<std::uint32_t>(low_product);

    // Bring it to 64 bits, keeping what falls off as a sticky bit.
    Scaled product{0, kFactorExponent};
    bool sticky = false;
    const int high_length = 64 - std::countl_zero(high);
    if (high_length <= 32) {
        product.significand = (high << 32) | low;
    } else {
        const int shift = high_length - 32;  // 1 .. 21
        product.significand = (high << (32 - shift)) | (low >> shift);
        product.exponent += shift;
        sticky = (low & ((std::uint32_t{1} << shift) - 1)) != 0;
    }
    const Scaled rounded_product = round_to_53_bits(product.significand, product.exponent, sticky);

    // The offset in units of the rounded product's last bit; exact below 2^55.
    const int unit = rounded_product.exponent;
    const std::uint64_t sum = rounded_product.significand + (std::uint64_t{offset} << -unit);
    return to_double(round_to_53_bits(sum, unit, false));
}

}  // namespace redivu
