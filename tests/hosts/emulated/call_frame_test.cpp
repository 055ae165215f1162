// Every export on every representative channel, at each stack alignment a
// host may leave: the frame the caller sees (tests/support/calls/call_frame.h, the
// rules the Wine suites apply too) and a result that does not move with the
// alignment. Only this host reads ST0 at its full 80 bits, so only here is a
// double result checked to be exactly a double, not one carried wider.
#include <gtest/gtest.h>

#include <string>

#include "tests/hosts/emulated/host_support.h"
#include "tests/support/calls/call_frame.h"
#include "tests/support/model/expectations.h"

namespace redivu::emulated {
namespace {

using call_frame::Machine;
using testing::Export;

constexpr double kWrittenValue = 1.0;

class CallFrame : public ::testing::TestWithParam<Export> {};

TEST_P(CallFrame, KeptAsTheConventionSaysAtEveryStackAlignment) {
    const Export &signature = GetParam();
    const std::string name(signature.name);
    const call_frame::ExpectedFrame expected = call_frame::expected_frame(signature, Machine::x86_32);
    EmulatedHost host(REDIVU_WIN32_DLL);
    int row = 0;
    for (const std::int32_t channel : expect::kRepresentativeChannels) {
        const Arguments arguments = testing::arguments_for(signature, channel, kWrittenValue);
        std::string reference;
        for (const std::uint32_t offset : call_frame::kStackMisalignments) {
            CallSetup setup;
            setup.entry_stack_offset = offset;
            const CallOutcome outcome = host.call(name, arguments, setup);
            const std::string where = "row " + std::to_string(row) + ": " + name + "(" + std::to_string(channel) +
                                      ") at stack offset " + std::to_string(offset);
            for (const std::string &finding :
                 call_frame::frame_findings(signature, Machine::x86_32, testing::observed_frame(outcome))) {
                ADD_FAILURE() << where << ": " << finding;
            }
            if (expected.x87_values_left > 0 && outcome.x87_depth_change > 0) {
                EXPECT_TRUE(outcome.st0_exact) << where << ": left a value that is not exactly a double";
            }
            const std::string result = testing::comparable_result(host, signature, outcome);
            if (offset == call_frame::kStackMisalignments[0]) {
                reference = result;
            } else {
                EXPECT_EQ(result, reference) << where << ": the result moved with the stack alignment";
            }
        }
        ++row;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryExport, CallFrame, ::testing::ValuesIn(export_list::kExports),
                         [](const ::testing::TestParamInfo<Export> &param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace redivu::emulated
