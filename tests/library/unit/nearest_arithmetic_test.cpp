// The integer multiply-add against the processor's own double arithmetic in
// the default rounding mode, which it must reproduce bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "apparatus/arithmetic/conversions.h"
#include "apparatus/arithmetic/nearest_arithmetic.h"

namespace redivu {
namespace {

constexpr double kSlope = double_from_bits(0x3FF199999999999A);  // 1.1

// volatile keeps the compiler from folding the reference at build time.
double reference(std::uint32_t u, double factor, std::uint32_t offset) {
    volatile double product = static_cast<double>(u) * factor;
    volatile double sum = product + static_cast<double>(offset);
    return sum;
}

::testing::AssertionResult agrees(std::uint32_t u, double factor, std::uint32_t offset) {
    const double got = multiply_add_to_nearest(u, factor, offset);
    const double want = reference(u, factor, offset);
    if (bits_of(got) == bits_of(want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "u = " << u << ", factor bits " << std::hex << bits_of(factor)
                                         << ", offset " << std::dec << offset << ": got " << got << ", want " << want;
}

TEST(MultiplyAddToNearest, EverySmallChannel) {
    for (std::uint32_t u = 0; u < (1u << 20); ++u) ASSERT_TRUE(agrees(u, kSlope, 3));
}

TEST(MultiplyAddToNearest, AroundEveryPowerOfTwo) {
    for (int power = 0; power < 32; ++power) {
        const std::uint32_t base = std::uint32_t{1} << power;
        for (std::uint32_t delta = 0; delta < 64; ++delta) {
            ASSERT_TRUE(agrees(base + delta, kSlope, 3));
            ASSERT_TRUE(agrees(base - delta, kSlope, 3));
        }
    }
    ASSERT_TRUE(agrees(UINT32_MAX, kSlope, 3));
}

// Channels up to the offset are computed when the table is built, and may
// round off up to three bits; the first channels above it round off one at
// most. Both sides of that line, for every offset and factors at the ends of
// [1, 2) and between.
TEST(MultiplyAddToNearest, SmallChannelsAroundEveryOffset) {
    std::vector<double> factors = {1.0, kSlope, 1.5, double_from_bits(0x3FFFFFFFFFFFFFFF)};
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 60; ++i)
        factors.push_back(double_from_bits(0x3FF0000000000000 | (random() & 0x000FFFFFFFFFFFFF)));
    for (std::uint32_t offset = 0; offset < 8; ++offset) {
        for (const double factor : factors) {
            const NearestMultiplyAdd row(factor, offset);
            for (std::uint32_t u = 0; u <= 256; ++u) {
                const double want = reference(u, factor, offset);
                ASSERT_EQ(bits_of(row(u)), bits_of(want))
                    << "u = " << u << ", factor bits " << std::hex << bits_of(factor) << std::dec << ", offset "
                    << offset << ": got " << row(u) << ", want " << want;
            }
        }
    }
}

#if defined(__SIZEOF_INT128__)
// A 32-bit target forms the products in 32-bit words, this one at once: the
// two must agree for any channel and any multiplier of up to 54 bits.
TEST(MultiplyAddToNearest, ProductInWordsEqualsProductAtOnce) {
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 1000000; ++i) {
        const auto a = static_cast<std::uint32_t>(random());
        const auto b_high = static_cast<std::uint32_t>(random() >> 42);  // 22 bits
        const auto b_low = static_cast<std::uint32_t>(random());
        const nearest_detail::Product in_words = nearest_detail::multiply_in_words(a, b_high, b_low);
        const nearest_detail::Product at_once = nearest_detail::multiply_at_once(a, b_high, b_low);
        ASSERT_TRUE(in_words.upper == at_once.upper && in_words.lowest == at_once.lowest)
            << "row " << i << ": " << a << " x (" << b_high << " << 32 | " << b_low << ")";
    }
}
#endif

TEST(MultiplyAddToNearest, RandomChannelsFactorsAndOffsets) {
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 2000000; ++i) {
        const auto u = static_cast<std::uint32_t>(random());
        // Any double in [1, 2): exponent of 1, random fraction.
        const double factor = double_from_bits(0x3FF0000000000000 | (random() & 0x000FFFFFFFFFFFFF));
        const auto offset = static_cast<std::uint32_t>(random() % 8);
        ASSERT_TRUE(agrees(u, factor, offset));
    }
}

}  // namespace
}  // namespace redivu
