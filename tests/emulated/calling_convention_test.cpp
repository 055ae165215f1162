// Every export, called on every representative channel: the argument bytes it
// removes, the x87 values it leaves, the registers it keeps.
#include <gtest/gtest.h>

#include "host_support.h"
#include "tests/support/expectations.h"

namespace redivu::emulated {
namespace {

using testing::arguments_for;

constexpr double kWrittenValue = 1.0;

// One host serves all channels of an export, so state the DLL keeps carries over from one call to
// the next, while each export starts with a newly loaded DLL.
void check_every_channel(const ExportSignature &signature) {
    EmulatedHost host(REDIVU_WIN32_DLL);
    const std::string name(signature.name);
    // 32-bit x86 conventions return a double in ST0, one value deeper than before the call. Any
    // other result must leave the depth unchanged, as the x87 stack has only eight registers and
    // leftovers would fill it.
    const int expected_depth = signature.result == ResultType::float64 ? 1 : 0;
    int row = 0;
    for (const std::int32_t channel : expect::kRepresentativeChannels) {
        const CallOutcome outcome = host.call(name, arguments_for(signature, channel, kWrittenValue));
        EXPECT_EQ(outcome.bytes_removed, signature.bytes_removed_by_callee())
            << "row " << row << ": " << name << "(" << channel << ")";
        EXPECT_EQ(outcome.x87_depth_change, expected_depth) << "row " << row << ": " << name << "(" << channel << ")";
        // Exactness is checked only where a double is due in ST0.
        if (expected_depth == 1) {
            EXPECT_TRUE(outcome.st0_exact) << "row " << row << ": " << name << "(" << channel
                                           << ") left a value that is not exactly a double";
        }
        // These four registers belong to the caller under both cdecl and stdcall; EAX, ECX and EDX
        // may change, so they are not compared.
        EXPECT_TRUE(outcome.ebx_kept) << "row " << row << ": " << name << "(" << channel << ")";
        EXPECT_TRUE(outcome.esi_kept) << "row " << row << ": " << name << "(" << channel << ")";
        EXPECT_TRUE(outcome.edi_kept) << "row " << row << ": " << name << "(" << channel << ")";
        EXPECT_TRUE(outcome.ebp_kept) << "row " << row << ": " << name << "(" << channel << ")";
        ++row;
    }
}

class CallingConvention : public ::testing::TestWithParam<ExportSignature> {};

TEST_P(CallingConvention, RemovesItsArgumentsOnlyForStandardCallLeavesOneX87ValueForDoublesKeepsRegisters) {
    check_every_channel(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryExport, CallingConvention, ::testing::ValuesIn(all_exports()),
                         [](const ::testing::TestParamInfo<ExportSignature> &param_info) {
                             // GoogleTest requires parameter names to be unique and made of
                             // letters, digits and underscores, so the export names must meet that
                             // too.
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace redivu::emulated
