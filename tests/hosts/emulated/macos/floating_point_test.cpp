// The Mac library under hostile floating-point states: on the arm64 slice the
// FPCR states of the Windows on ARM64 DLL's test (each rounding direction,
// flush to zero, default NaN, all at once), on the x86_64 slice MXCSR states
// (each rounding direction, flush to zero with denormals as zero, the faults
// or every exception unmasked). Every export over the shared tables answers
// what the model says, hands the controls back as it found them, and leaves
// no invalid, divide-by-zero or overflow flag, under the default state too.
// Our own few instructions first show that the emulator applies the controls
// (else the test is skipped, saying why) and whether it sets flags (where it
// does not, flags are left out, saying so in one line).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/hosts/emulated/arm64/fpcr_states.h"
#include "tests/hosts/emulated/macos/host_support.h"
#include "tests/support/floating_point/hostile_floating_point.h"

namespace redivu::emulated::mac {
namespace {

// MXCSR: rounding in bits 13-14, flush to zero 15, denormals are zero 6.
constexpr std::uint32_t kMxcsrDefault = hostile::kDefaultState.mxcsr;
constexpr std::uint32_t kMxcsrRoundDown = 0x3F80;
constexpr std::uint32_t kMxcsrRoundUp = 0x5F80;
constexpr std::uint32_t kMxcsrFlushAndDenormalsZero = 0x9FC0;
constexpr std::uint32_t kMxcsrDivideByZeroFlag = 0x0004;

struct MacState {
    const char *name;
    Slice slice;
    FloatingPointSetup setup;
};

const std::vector<MacState> &states() {
    static const std::vector<MacState> list = [] {
        std::vector<MacState> made;
        for (const arm64::FpcrState &state : arm64::kHostileStates)
            made.push_back({state.name, kSlices[0], FloatingPointSetup{state.fpcr, kMxcsrDefault}});
        const std::pair<const char *, std::uint32_t> mxcsr_states[] = {
            {"RoundDown", kMxcsrRoundDown},
            {"RoundUp", kMxcsrRoundUp},
            {"RoundTowardZero", hostile::kMxcsrTowardZero},
            {"FlushAndDenormalsToZero", kMxcsrFlushAndDenormalsZero},
            {"FaultsUnmasked", hostile::kMxcsrUnmaskedFaults},
            {"AllUnmasked", hostile::kMxcsrAllUnmasked},
        };
        for (const auto &[name, mxcsr] : mxcsr_states) made.push_back({name, kSlices[1], FloatingPointSetup{0, mxcsr}});
        return made;
    }();
    return list;
}

// x86_64 code of our own: divsd xmm0, xmm1; ret.
constexpr std::uint64_t kProbeCode = 0x04000000;
constexpr std::uint8_t kDivideAndReturn[] = {0xF2, 0x0F, 0x5E, 0xC1, 0xC3};

MacOutcome divide_x86_64(EmulatedHost &host, double a, double b, std::uint32_t mxcsr) {
    FloatingPointSetup setup;
    setup.mxcsr = mxcsr;
    return call_address(host, kProbeCode, RegisterArguments().f64(a).f64(b), setup);
}

// Why the emulator cannot stand in for the processor here (empty when it
// can), and whether it sets the flags.
std::pair<std::string, bool> emulator_support(EmulatedHost &host) {
    if (host.is_arm64()) {
        arm64::ProbeCode probe(host);
        const std::string reason = arm64::controls_not_applied(probe);
        return {reason, reason.empty() && arm64::sets_flags(probe)};
    }
    host.guest().map(kProbeCode, layout::kPageSize, UC_PROT_READ | UC_PROT_EXEC);
    host.guest().write(kProbeCode, kDivideAndReturn, sizeof kDivideAndReturn);
    if (divide_x86_64(host, 1.0, 3.0, kMxcsrDefault).double_bits ==
        divide_x86_64(host, 1.0, 3.0, kMxcsrRoundUp).double_bits)
        return {"MXCSR rounding is not applied", false};
    return {"", (divide_x86_64(host, 1.0, 0.0, kMxcsrDefault).flags_after & kMxcsrDivideByZeroFlag) != 0};
}

class MacHostileFloatingPoint : public ::testing::TestWithParam<MacState> {
protected:
    void SetUp() override { skip_without_library(); }
};

TEST_P(MacHostileFloatingPoint, ResultsAsTheModelSaysControlsKeptAndNoFlagRaised) {
    const MacState &state = GetParam();
    EmulatedHost host = load(state.slice);
    const auto [reason, flags] = emulator_support(host);
    if (!reason.empty()) {
        std::printf("SKIPPED: hostile states not checked on %s: in this CPU emulator %s\n", state.slice.name,
                    reason.c_str());
        GTEST_SKIP();
    }
    if (!flags)
        std::printf(
            "hostile states on %s: the emulator sets no flags here; only the controls and results are checked\n",
            state.slice.name);
    set_readings(host, arm64::kReadings);
    const std::vector<calls::Arguments> sets =
        calls::channel_argument_sets(arm64::kValuesWritten, arm64::kValuesWritten);
    const FloatingPointSetup default_setup;
    for (const Export &row : export_list::kExports) {
        const model::ExportModel model(row);
        for (std::size_t index = 0; index < sets.size(); ++index) {
            const calls::Arguments &arguments = sets[index];
            const model::Expected expected = model.expected(arguments, arm64::kReadings);
            const std::string call = "set " + std::to_string(index) + ": " + calls::describe(row, arguments);
            for (const auto &[name, setup] :
                 {std::pair{"Default", default_setup}, std::pair{state.name, state.setup}}) {
                const MacOutcome outcome = mac::call(host, std::string(row.name), arguments_of(row, arguments), setup);
                EXPECT_EQ(mismatch(host, row, outcome, expected), "") << call << " under " << name;
                EXPECT_EQ(outcome.control_after, outcome.control_before) << call << " under " << name;
                if (flags) {
                    const std::uint64_t forbidden = host.is_arm64() ? arm64::kForbiddenFlags : hostile::kForbiddenFlags;
                    EXPECT_EQ(outcome.flags_after & forbidden, 0u)
                        << call << " under " << name << ": flags 0x" << std::hex << outcome.flags_after;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(States, MacHostileFloatingPoint, ::testing::ValuesIn(states()),
                         [](const ::testing::TestParamInfo<MacState> &state) {
                             return std::string(state.param.slice.name) + "_" + state.param.name;
                         });

}  // namespace
}  // namespace redivu::emulated::mac
