// Hosts built by other compilers keep the stack only 4-byte aligned. Every
// export is called at each 4-byte offset modulo 16: the results must not
// change. The emulator does not fault on a misaligned aligned-SSE access, so
// aligned_sse_scan_test.cpp checks that the library has none to misalign.
#include <gtest/gtest.h>

#include <string>

#include "host_support.h"
#include "tests/support/expectations.h"

namespace redivu::emulated {
namespace {

constexpr std::uint32_t kEntryOffsets[] = {0, 4, 8, 12};
constexpr double kWrittenValue = 1.0;

class StackAlignment : public ::testing::TestWithParam<ExportSignature> {};

TEST_P(StackAlignment, ResultsDoNotDependOnTheCallersStackOffset) {
    const ExportSignature &signature = GetParam();
    const std::string name(signature.name);
    EmulatedHost host(REDIVU_WIN32_DLL);
    int row = 0;
    for (const std::int32_t channel : expect::kRepresentativeChannels) {
        const Arguments arguments = testing::arguments_for(signature, channel, kWrittenValue);
        CallSetup aligned;
        const CallOutcome reference = host.call(name, arguments, aligned);
        const std::string reference_result = testing::comparable_result(host, signature, reference);
        for (const std::uint32_t offset : kEntryOffsets) {
            CallSetup setup;
            setup.entry_stack_offset = offset;
            const CallOutcome outcome = host.call(name, arguments, setup);
            const std::string where =
                "row " + std::to_string(row) + ": " + name + "(" + std::to_string(channel) + ") at offset " +
                std::to_string(offset);
            EXPECT_EQ(testing::comparable_result(host, signature, outcome), reference_result) << where;
            EXPECT_EQ(outcome.bytes_removed, signature.bytes_removed_by_callee()) << where;
            EXPECT_TRUE(outcome.callee_saved_kept()) << where;
        }
        ++row;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryExport, StackAlignment, ::testing::ValuesIn(all_exports()),
                         [](const ::testing::TestParamInfo<ExportSignature> &param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace redivu::emulated
