// Every numeric case again under floating-point states a host may run with:
// results identical to the default state, control word and MXCSR unchanged.
// The CPU emulator applies rounding and precision but sets no exception
// flags, so flags are checked by the suite that runs under Wine, not here;
// the suite says so in one line.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "host_support.h"
#include "tests/support/expectations.h"
#include "tests/support/x87_fields.h"

namespace redivu::emulated {
namespace {

struct FloatingPointState {
    const char *what;
    std::uint16_t x87_control;
    std::uint32_t mxcsr;
};

constexpr FloatingPointState kHostileStates[] = {
    {"X87Single_RoundDown", 0x1332, kDefaultMxcsr},
    {"X87Extended_TowardZero", 0x0F7F, kDefaultMxcsr},
    {"X87Single_Nearest", 0x007F, kDefaultMxcsr},
    {"SseTowardZero", kDefaultX87Control, 0x7F80},
    {"SseExceptionsUnmasked", kDefaultX87Control, 0x0000},
    {"AllHostile", 0x0F7F, 0x7F80},
};

// Doubles worth passing wherever a double goes, besides the channel numbers.
std::vector<std::uint64_t> double_arguments() {
    std::vector<std::uint64_t> values;
    for (const auto &special : expect::kSpecialDoubles) values.push_back(special.bits);
    for (const double x : {0.0, -0.0, 4.9406564584124654e-324, -2.2250738585072009e-308, 1e10, -1e10,
                           2147483647.5, -2147483648.5, 0.5, 2.5, 0.9, 0.9000001}) {
        values.push_back(std::bit_cast<std::uint64_t>(x));
    }
    for (const std::int32_t channel : expect::kRepresentativeChannels)
        values.push_back(std::bit_cast<std::uint64_t>(static_cast<double>(channel)));
    return values;
}

// Every argument list tried: each argument position swept while the other
// holds a plain value.
std::vector<Arguments> argument_lists(const ExportSignature &signature) {
    std::vector<std::uint64_t> doubles = double_arguments();
    std::vector<Arguments> lists;
    auto add = [&](int position, auto make) {
        Arguments arguments;
        for (int i = 0; i < signature.argument_count; ++i) {
            if (i == position) {
                make(arguments, signature.arguments[i]);
            } else if (signature.arguments[i] == ArgumentType::int32) {
                arguments.i32(1);
            } else {
                arguments.f64(1.0);
            }
        }
        lists.push_back(arguments);
    };
    if (signature.argument_count == 0) lists.push_back(Arguments());
    for (int position = 0; position < signature.argument_count; ++position) {
        if (signature.arguments[position] == ArgumentType::int32) {
            for (const std::int32_t channel : expect::kRepresentativeChannels)
                add(position, [channel](Arguments &a, ArgumentType) { a.i32(channel); });
        } else {
            for (const std::uint64_t bits : doubles)
                add(position, [bits](Arguments &a, ArgumentType) { a.f64_bits(bits); });
        }
    }
    return lists;
}

class HostileFloatingPoint : public ::testing::TestWithParam<FloatingPointState> {};

TEST_P(HostileFloatingPoint, ResultsMatchTheDefaultStateAndTheStateIsLeftAlone) {
    const FloatingPointState &state = GetParam();
    static const bool said = (std::printf("hostile floating point: the CPU emulator sets no exception flags; "
                                          "flags are checked under Wine\n"),
                              true);
    (void)said;
    EmulatedHost host(REDIVU_WIN32_DLL);
    host.platform().tick_count = 0x80000001;
    host.platform().system_time.second = 42;
    host.platform().system_time.milliseconds = 999;
    host.platform().key_state = 0xFF81;
    CallSetup hostile;
    hostile.x87_control = state.x87_control;
    hostile.mxcsr = state.mxcsr;
    for (const ExportSignature &signature : all_exports()) {
        const std::string name(signature.name);
        int row = 0;
        for (const Arguments &arguments : argument_lists(signature)) {
            const CallOutcome reference = host.call(name, arguments);
            const CallOutcome outcome = host.call(name, arguments, hostile);
            EXPECT_EQ(testing::comparable_result(host, signature, outcome),
                      testing::comparable_result(host, signature, reference))
                << name << " row " << row << " under " << state.what;
            EXPECT_EQ(x87::control_bits(outcome.x87_control_after), x87::control_bits(state.x87_control))
                << name << " row " << row;
            EXPECT_EQ(outcome.mxcsr_after, state.mxcsr) << name << " row " << row;
            EXPECT_EQ(x87::control_bits(reference.x87_control_after), x87::control_bits(kDefaultX87Control))
                << name << " row " << row;
            EXPECT_EQ(reference.mxcsr_after, kDefaultMxcsr) << name << " row " << row;
            ++row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(States, HostileFloatingPoint, ::testing::ValuesIn(kHostileStates),
                         [](const ::testing::TestParamInfo<FloatingPointState> &param_info) {
                             return std::string(param_info.param.what);
                         });

}  // namespace
}  // namespace redivu::emulated
