// Every numeric case again under each state of the shared table of hostile
// floating-point states (tests/support/floating_point/hostile_floating_point.h): results
// identical to the default state, control word and MXCSR unchanged. The CPU
// emulator applies rounding and precision but sets no exception flags and
// never traps, so flags are the Wine suites' to check, and the states that
// unmask the precision exception run here only; the suite says so in one line.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/hosts/emulated/host_support.h"
#include "tests/support/floating_point/hostile_floating_point.h"
#include "tests/support/model/expectations.h"

namespace redivu::emulated {
namespace {

using hostile::FloatingPointState;
using testing::Export;
using testing::Parameter;

// Doubles worth passing wherever a double goes: the shared hostile ones and
// the channel numbers.
std::vector<std::uint64_t> double_arguments() {
    std::vector<std::uint64_t> values = hostile::hostile_double_bits();
    for (const std::int32_t channel : expect::kRepresentativeChannels)
        values.push_back(std::bit_cast<std::uint64_t>(static_cast<double>(channel)));
    return values;
}

// Every argument list tried: each argument position swept while the other
// holds a plain value.
std::vector<Arguments> argument_lists(const Export &signature) {
    std::vector<std::uint64_t> doubles = double_arguments();
    std::vector<Arguments> lists;
    auto add = [&](std::size_t position, auto make) {
        Arguments arguments;
        for (std::size_t i = 0; i < signature.parameter_count; ++i) {
            if (i == position) {
                make(arguments);
            } else if (signature.parameters[i] == Parameter::int32) {
                arguments.i32(1);
            } else {
                arguments.f64(1.0);
            }
        }
        lists.push_back(arguments);
    };
    if (signature.parameter_count == 0) lists.push_back(Arguments());
    for (std::size_t position = 0; position < signature.parameter_count; ++position) {
        if (signature.parameters[position] == Parameter::int32) {
            for (const std::int32_t channel : expect::kRepresentativeChannels)
                add(position, [channel](Arguments &a) { a.i32(channel); });
        } else {
            for (const std::uint64_t bits : doubles) add(position, [bits](Arguments &a) { a.f64_bits(bits); });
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
    for (const Export &signature : export_list::kExports) {
        const std::string name(signature.name);
        int row = 0;
        for (const Arguments &arguments : argument_lists(signature)) {
            const CallOutcome reference = host.call(name, arguments);
            const CallOutcome outcome = host.call(name, arguments, hostile);
            EXPECT_EQ(testing::comparable_result(host, signature, outcome),
                      testing::comparable_result(host, signature, reference))
                << name << " row " << row << " under " << state.name;
            // The emulated CPU sets no flags: only the controls are compared.
            const hostile::StateAfterCall after{outcome.x87_control_after, outcome.mxcsr_after, false, 0};
            const hostile::StateAfterCall after_reference{reference.x87_control_after, reference.mxcsr_after, false, 0};
            for (const std::string &finding : hostile::state_findings(state, after)) {
                ADD_FAILURE() << name << " row " << row << " under " << state.name << ": " << finding;
            }
            for (const std::string &finding : hostile::state_findings(hostile::kDefaultState, after_reference)) {
                ADD_FAILURE() << name << " row " << row << " under the default state: " << finding;
            }
            ++row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(States, HostileFloatingPoint, ::testing::ValuesIn(hostile::kHostileStates),
                         [](const ::testing::TestParamInfo<FloatingPointState> &param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace redivu::emulated
