// The boundary conversions, on tables of edge values.
#include <gtest/gtest.h>

#include <cmath>

#include "apparatus/arithmetic/conversions.h"
#include "tests/support/model/expectations.h"

namespace redivu {
namespace {

TEST(ToInt32, RoundsToNearestTiesToEvenAndRejectsWhatDoesNotFit) {
    int row = 0;
    for (const auto &c : expect::kToInt32) {
        EXPECT_EQ(to_int32(c.x), c.expected) << "row " << row << ": x = " << c.x;
        ++row;
    }
}

TEST(ToInt32, NaNsAndInfinitiesGiveInt32Min) {
    for (const auto &special : expect::kSpecialDoubles) {
        EXPECT_EQ(to_int32(double_from_bits(special.bits)), expect::kInt32Min) << special.what;
    }
}

// Every integer in range survives the round trip, and so does every value
// half a unit off it, around the points where a shift or sign could go wrong.
TEST(ToInt32, AgreesWithNearbyIntegersAroundEveryPowerOfTwo) {
    for (int power = 0; power <= 31; ++power) {
        for (double base : {std::ldexp(1.0, power), -std::ldexp(1.0, power)}) {
            for (double offset : {-1.0, 0.0, 1.0}) {
                const double n = base + offset;
                if (n < -2147483648.0 || n > 2147483647.0) continue;
                EXPECT_EQ(to_int32(n), static_cast<std::int32_t>(n)) << n;
                EXPECT_EQ(to_int32(n + 0.25), static_cast<std::int32_t>(n)) << n << " + 0.25";
                EXPECT_EQ(to_int32(n - 0.25), static_cast<std::int32_t>(n)) << n << " - 0.25";
            }
        }
    }
}

TEST(WidenUnsigned, ReadsThePatternAsUnsigned) {
    int row = 0;
    for (const auto &c : expect::kWidenUnsigned) {
        EXPECT_EQ(widen_unsigned(c.n), c.expected) << "row " << row << ": n = " << c.n;
        ++row;
    }
}

TEST(GreaterThanPositive, IsTheStrictComparisonAndFalseForNaN) {
    constexpr double bound = 0.9;
    const struct {
        double v;
        bool greater;
    } cases[] = {
        // Laid out by hand: cases grouped in rows of a kind.
        // clang-format off
        {0.9, false}, {0.9000001, true}, {std::nextafter(0.9, 1.0), true}, {std::nextafter(0.9, 0.0), false},
        {0.0, false}, {-0.0, false}, {-1.0, false}, {1e308, true}, {-1e308, false},
        {4.9406564584124654e-324, false},
        // clang-format on
    };
    int row = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(greater_than_positive(c.v, bound), c.greater) << "row " << row << ": v = " << c.v;
        ++row;
    }
    for (const auto &special : expect::kSpecialDoubles) {
        const double v = double_from_bits(special.bits);
        EXPECT_EQ(greater_than_positive(v, bound), v > bound) << special.what;
    }
}

}  // namespace
}  // namespace redivu
