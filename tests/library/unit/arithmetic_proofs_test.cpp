// Samples of the proofs in tests/library/arithmetic_proofs: the default analog row and
// to_int32 against the processor's own arithmetic in its default state, with
// the library running under every hostile floating-point state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "apparatus/arithmetic/conversions.h"
#include "apparatus/arithmetic/nearest_arithmetic.h"
#include "tests/support/floating_point/native_floating_point.h"
#include "tests/support/floating_point/x87_fields.h"
#include "tests/support/model/arithmetic_references.h"
#include "tests/support/model/integer_model.h"

namespace redivu {
namespace {

// Giving the slope by its bits fixes the exact double that the kernel and the reference both use,
// so a difference in results cannot come from the constant.
constexpr double kSlope = double_from_bits(0x3FF199999999999A);  // 1.1
constexpr std::uint32_t kOffset = 3;
// Being constexpr, the row is built at compile time, so only its call operator runs under the
// hostile state.
constexpr NearestMultiplyAdd kDefaultRow(kSlope, kOffset);

// Channels where the arithmetic changes course: the small ones, the product
// ties (5 and 7 times a power of two), the sums that cross a power of two,
// around every power of two, and random ones.
std::vector<std::uint32_t> sampled_channels() {
    std::vector<std::uint32_t> channels;
    for (std::uint32_t u = 0; u < (1u << 16); ++u) channels.push_back(u);
    for (int power = 0; power < 32; ++power) {
        const std::uint32_t base = std::uint32_t{1} << power;
        for (std::uint32_t delta = 0; delta < 256; ++delta) {
            channels.push_back(base + delta);
            // Unsigned subtraction wraps, so the low powers also supply channels at the top of the
            // range: base 1 less delta 2 is 4294967295. Delta 0 adds the base twice, which does no
            // harm.
            channels.push_back(base - delta);
        }
        for (std::uint32_t odd : {5u, 7u}) {
            // The limit keeps the shift inside 32 bits: 7 << 29 is 3758096384 and fits, while 5 <<
            // 30 would be 5368709120 and lose its high bits.
            if (power < 30) channels.push_back(odd << power);
        }
    }
    // The fixed seed makes each run test the same channels, so a reported row number can be found
    // again.
    std::mt19937 random(20261214);
    for (int i = 0; i < 200000; ++i) channels.push_back(static_cast<std::uint32_t>(random()));
    return channels;
}

std::vector<double> sampled_doubles() {
    std::vector<double> values = reference::to_int32_edge_values();
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = random();
        // Raw random bits mostly give magnitudes far outside int32 or far below one half. Odd
        // rounds keep the sign and fraction but set the exponent field to 1013 through 1063, that
        // is 2^-10 up to just under 2^41, where rounding and the range limits matter.
        if (i % 2 == 1) bits = (bits & 0x800FFFFFFFFFFFFFULL) | ((1013 + random() % 51) << 52);
        values.push_back(reference::from_bits(bits));
    }
    return values;
}

class UnderHostileState : public ::testing::TestWithParam<hostile::FloatingPointState> {
protected:
    static void say_states_left_out_once() {
        // A function-local static is initialised once per process, so the call happens a single
        // time however many parameterised tests pass here.
        static const bool said = (hostile::say_states_left_out(), true);
        (void)said;
    }

    // Runs `body` under the state; the state must come back unchanged, with
    // no exception flag raised.
    template <typename Body>
    void run(Body body) {
        say_states_left_out_once();
        const hostile::FloatingPointState &state = GetParam();
        // The body should only compute and store. The tests compare and report after this returns,
        // so neither the references nor gtest run under the hostile state.
        const hostile::ControlsLeft left = hostile::run_under(state, body);
        // MXCSR holds the sticky exception flags beside the control bits, so one comparison covers
        // both.
        EXPECT_EQ(left.mxcsr, state.mxcsr) << state.name << ": MXCSR changed or a flag was raised";
        EXPECT_EQ(x87::control_bits(left.x87_control), x87::control_bits(state.x87_control)) << state.name;
    }
};

TEST_P(UnderHostileState, DefaultAnalogRowMatchesTheProcessor) {
    const std::vector<std::uint32_t> channels = sampled_channels();
    std::vector<double> got(channels.size());
    run([&] {
        for (std::size_t i = 0; i < channels.size(); ++i) got[i] = kDefaultRow(channels[i]);
    });
    int reported = 0;
    for (std::size_t i = 0; i < channels.size() && reported < 10; ++i) {
        // Computed outside run(), so the reference uses the ordinary floating-point state.
        const double want = reference::multiply_add(channels[i], kSlope, kOffset);
        // Comparing bits tells 0.0 from -0.0, which == would treat as equal.
        if (bits_of(got[i]) == bits_of(want)) continue;
        ADD_FAILURE() << "row " << i << ": u = " << channels[i] << " gives " << got[i] << " (bits " << std::hex
                      << bits_of(got[i]) << "), the processor " << want << " (bits " << bits_of(want) << ")";
        ++reported;
    }
}

TEST_P(UnderHostileState, ToInt32MatchesTheProcessorAndTheModel) {
    const std::vector<double> values = sampled_doubles();
    std::vector<std::int32_t> got(values.size());
    run([&] {
        for (std::size_t i = 0; i < values.size(); ++i) got[i] = to_int32(values[i]);
    });
    int reported = 0;
    for (std::size_t i = 0; i < values.size() && reported < 10; ++i) {
        const std::int32_t processor = reference::to_int32(values[i]);
        const std::int32_t model = model::model_to_int32(values[i]);
        // Both references must agree with the result; the failure text prints all three, which
        // shows which one stands apart.
        if (got[i] == processor && got[i] == model) continue;
        ADD_FAILURE() << "row " << i << ": to_int32(" << values[i] << ", bits " << std::hex
                      << reference::bits_of(values[i]) << std::dec << ") gives " << got[i] << ", the processor "
                      << processor << ", the model " << model;
        // Reporting stops after ten differences, so a broken conversion does not flood the log
        // with hundreds of thousands of lines.
        ++reported;
    }
}

INSTANTIATE_TEST_SUITE_P(States, UnderHostileState, ::testing::ValuesIn(hostile::native_states()),
                         [](const ::testing::TestParamInfo<hostile::FloatingPointState> &param_info) {
                             // gtest puts this string in the test's name, so state names must be
                             // unique and hold only letters, digits and underscores.
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace redivu
