// Results do not depend on the caller's rounding mode, and the caller's
// floating-point environment comes back as it went in.
#include <gtest/gtest.h>

#include <cfenv>
#include <xmmintrin.h>

#include "exports/conversions.h"
#include "redivu_syst_Kv.h"
#include "tests/support/expectations.h"
#include "tests/unit/fake_system_fixture.h"

namespace redivu {
namespace {

// Calls the library under four rounding modes and checks results, control bits and exception
// flags. Each test hands a lambda to one helper, which sets a mode, passes its name along for the
// failure messages and compares MXCSR around the call.
struct RoundingMode {
    int mode;
    const char *name;
};
constexpr RoundingMode kRoundingModes[] = {
    {FE_TONEAREST, "to nearest"}, {FE_TOWARDZERO, "toward zero"},
    {FE_DOWNWARD, "downward"},    {FE_UPWARD, "upward"},
};

// Runs `body` under each rounding mode with every exception flag cleared
// first, and checks that the call left MXCSR exactly as it found it.
template <typename Body>
void under_each_rounding_mode(Body body) {
    for (const RoundingMode &rounding : kRoundingModes) {
        std::feclearexcept(FE_ALL_EXCEPT);
        std::fesetround(rounding.mode);
        // Read after fesetround, which itself writes the rounding bits of MXCSR; an earlier
        // reading would differ from the later one in three of the modes.
        const unsigned before = _mm_getcsr();
        body(rounding.name);
        const unsigned after = _mm_getcsr();
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(after & ~0x3Fu, before & ~0x3Fu) << rounding.name << ": control bits changed";
        EXPECT_EQ(after & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0u) << rounding.name << ": flag raised";
    }
}

using FloatingPointState = WithFakeSystem;

TEST_F(FloatingPointState, DefaultAnalogRowsRoundToNearestInEveryMode) {
    under_each_rounding_mode([](const char *mode) {
        for (const auto &row : expect::kAnalogInputDefaults) {
            EXPECT_EQ(bits_of(stdead(row.channel)), bits_of(row.value)) << mode << ": channel " << row.channel;
            // Channel 5 is the telling row: 5 * 1.1 + 3 is the tie 8.5, expected as 8 even under
            // FE_UPWARD, where the caller's mode would give 9.
            EXPECT_EQ(stdea(row.channel), row.rounded) << mode << ": channel " << row.channel;
        }
    });
}

TEST_F(FloatingPointState, WidenedZeroIsPositiveInEveryMode) {
    under_each_rounding_mode([](const char *mode) {
        // Rounding downward, a sum that cancels exactly gives -0.0, which equals 0.0 under == but
        // differs in its bits.
        EXPECT_EQ(bits_of(widen_unsigned(0)), 0u) << mode;
        EXPECT_EQ(bits_of(stdebdouble(2.0)), 0u) << mode;
        EXPECT_EQ(bits_of(csbdouble(5.0, 0.0)), 0u) << mode;
        for (const auto &row : expect::kWidenUnsigned) {
            EXPECT_EQ(bits_of(widen_unsigned(row.n)), bits_of(row.expected)) << mode << ": n = " << row.n;
        }
    });
}

TEST_F(FloatingPointState, SpecialArgumentsRaiseNoFlag) {
    under_each_rounding_mode([](const char *mode) {
        for (const auto &special : expect::kSpecialDoubles) {
            const double x = double_from_bits(special.bits);
            stdeadouble(x);
            stdsadouble(x, x);
            stdsbdouble(x, x);
            // Channel 0 sets the value against 0.9, and an ordinary > on a NaN raises the invalid
            // flag.
            csadouble(0.0, x);
            stdebdouble(x);
            cnsbdouble(x);
            // The flags are sticky and stay uncleared between patterns, so after a first failure
            // the later patterns of that mode fail too.
            EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0) << mode << ": " << special.what;
        }
    });
}

}  // namespace
}  // namespace redivu
