// Results do not depend on the caller's rounding mode or the processor's other
// floating-point modes, and the caller's floating-point controls come back as
// they went in.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "apparatus/arithmetic/conversions.h"
#include "redivu_syst_Kv.h"
#include "tests/library/unit/fake_platform_fixture.h"
#include "tests/support/floating_point/floating_point_controls.h"
#include "tests/support/model/expectations.h"

namespace redivu {
namespace {

struct RoundingMode {
    int mode;
    const char *name;
};
constexpr RoundingMode kRoundingModes[] = {
    {FE_TONEAREST, "to nearest"},
    {FE_TOWARDZERO, "toward zero"},
    {FE_DOWNWARD, "downward"},
    {FE_UPWARD, "upward"},
};

// A host's floating-point state: a rounding direction and the processor's
// other modes (flush-to-zero and alike) switched on.
struct HostState {
    int rounding;
    std::uint32_t mode_bits;
    std::string name;
};

// Each rounding direction alone, with each other mode, and with all of them.
std::vector<HostState> host_states() {
    std::vector<HostState> states;
    for (const RoundingMode &rounding : kRoundingModes) {
        states.push_back({rounding.mode, 0, rounding.name});
        std::uint32_t all_bits = 0;
        std::string all_names;
        for (const fp_controls::Mode &mode : fp_controls::modes()) {
            states.push_back({rounding.mode, mode.bits, std::string(rounding.name) + ", " + mode.name});
            all_bits |= mode.bits;
            all_names += std::string(", ") + mode.name;
        }
        states.push_back({rounding.mode, all_bits, rounding.name + all_names});
    }
    return states;
}

// Runs `body` in each host state with every exception flag cleared first, and
// checks that the call left the processor's controls exactly as it found them
// and raised no flag a host could trap on.
template <typename Body>
void under_each_host_state(Body body) {
    const std::vector<HostState> states = host_states();
    for (std::size_t i = 0; i < states.size(); ++i) {
        const HostState &state = states[i];
        const std::string name = "state " + std::to_string(i) + " (" + state.name + ")";
        std::fesetround(state.rounding);
        fp_controls::set_mode(state.mode_bits, true);
        std::feclearexcept(FE_ALL_EXCEPT);
        const std::uint64_t before = fp_controls::read();
        body(name.c_str());
        const std::uint64_t after = fp_controls::read();
        const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        fp_controls::set_mode(state.mode_bits, false);
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(after, before) << name << ": controls changed";
        EXPECT_EQ(raised, 0) << name << ": flag raised";
    }
}

using FloatingPointState = WithFakePlatform;

TEST_F(FloatingPointState, DefaultAnalogRowsRoundToNearestInEveryMode) {
    under_each_host_state([](const char *mode) {
        for (const auto &row : expect::kAnalogInputDefaults) {
            EXPECT_EQ(bits_of(stdead(row.channel)), bits_of(row.value)) << mode << ": channel " << row.channel;
            EXPECT_EQ(stdea(row.channel), row.rounded) << mode << ": channel " << row.channel;
        }
    });
}

TEST_F(FloatingPointState, WidenedZeroIsPositiveInEveryMode) {
    under_each_host_state([](const char *mode) {
        EXPECT_EQ(bits_of(widen_unsigned(0)), 0u) << mode;
        EXPECT_EQ(bits_of(stdebdouble(2.0)), 0u) << mode;
        EXPECT_EQ(bits_of(csbdouble(5.0, 0.0)), 0u) << mode;
        for (const auto &row : expect::kWidenUnsigned) {
            EXPECT_EQ(bits_of(widen_unsigned(row.n)), bits_of(row.expected)) << mode << ": n = " << row.n;
        }
    });
}

TEST_F(FloatingPointState, SpecialArgumentsRaiseNoFlag) {
    under_each_host_state([](const char *mode) {
        for (const auto &special : expect::kSpecialDoubles) {
            const double x = double_from_bits(special.bits);
            stdeadouble(x);
            stdsadouble(x, x);
            stdsbdouble(x, x);
            csadouble(0.0, x);
            stdebdouble(x);
            cnsbdouble(x);
            EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0) << mode << ": " << special.what;
        }
    });
}

}  // namespace
}  // namespace redivu
