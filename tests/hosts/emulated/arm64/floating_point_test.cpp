// The ARM64 DLL under hostile FPCR states: each rounding direction, flush to
// zero, default NaN, and all at once. Every export over the shared tables
// answers what the model says, hands FPCR back as it found it, and raises no
// invalid-operation, divide-by-zero or overflow flag in FPSR, under the
// default state too. First a few instructions of our own show that the
// emulator applies each FPCR control at all (else the test would pass for
// want of a hostile state, so it is skipped, saying why); flags are checked
// only when it sets them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "tests/hosts/emulated/arm64/fpcr_states.h"
#include "tests/hosts/emulated/arm64/host_support.h"

namespace redivu::emulated::arm64 {
namespace {

class Arm64HostileFloatingPoint : public ::testing::TestWithParam<FpcrState> {
protected:
    void SetUp() override { skip_without_dll(); }
};

TEST_P(Arm64HostileFloatingPoint, ResultsAsTheModelSaysFpcrKeptAndNoFlagRaised) {
    const FpcrState &state = GetParam();
    EmulatedHost host(REDIVU_WIN_ARM64_DLL);
    ProbeCode probe(host);
    const std::string reason = controls_not_applied(probe);
    if (!reason.empty()) {
        std::printf("SKIPPED: hostile FPCR not checked: in this CPU emulator %s\n", reason.c_str());
        GTEST_SKIP();
    }
    const bool flags = sets_flags(probe);
    static const bool said =
        (std::printf(flags ? "hostile FPCR: the emulator applies FPCR and sets FPSR flags; both are checked\n"
                           : "hostile FPCR: the emulator sets no FPSR flags here; only FPCR and results are checked\n"),
         true);
    (void)said;
    set_readings(host.platform(), kReadings);
    const std::vector<calls::Arguments> sets = calls::channel_argument_sets(kValuesWritten, kValuesWritten);
    for (const Export &row : export_list::kExports) {
        const model::ExportModel model(row);
        for (std::size_t index = 0; index < sets.size(); ++index) {
            const calls::Arguments &arguments = sets[index];
            const model::Expected expected = model.expected(arguments, kReadings);
            const std::string call = "set " + std::to_string(index) + ": " + calls::describe(row, arguments);
            for (const FpcrState &run : {FpcrState{"Default", 0}, state}) {
                Arm64Setup setup;
                setup.fpcr = run.fpcr;
                const Arm64Outcome outcome =
                    host.call_arm64(std::string(row.name), arguments_of(row, arguments), setup);
                EXPECT_EQ(mismatch(host, row, outcome, expected), "") << call << " under " << run.name;
                EXPECT_EQ(outcome.fpcr_after, outcome.fpcr_before) << call << " under " << run.name;
                if (flags) {
                    EXPECT_EQ(outcome.fpsr_after & kForbiddenFlags, 0u)
                        << call << " under " << run.name << ": FPSR 0x" << std::hex << outcome.fpsr_after;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(States, Arm64HostileFloatingPoint, ::testing::ValuesIn(kHostileStates),
                         [](const ::testing::TestParamInfo<FpcrState> &param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace redivu::emulated::arm64
