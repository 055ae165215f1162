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

#include "tests/emulated/arm64_host_support.h"

namespace redivu::emulated::arm64 {
namespace {

constexpr std::uint64_t kRoundUp = 1u << 22;
constexpr std::uint64_t kRoundDown = 2u << 22;
constexpr std::uint64_t kRoundTowardZero = 3u << 22;
constexpr std::uint64_t kFlushToZero = 1u << 24;
constexpr std::uint64_t kDefaultNan = 1u << 25;
constexpr std::uint64_t kInvalidFlag = 1u << 0;
constexpr std::uint64_t kDivideByZeroFlag = 1u << 1;
constexpr std::uint64_t kOverflowFlag = 1u << 2;
constexpr std::uint64_t kForbiddenFlags = kInvalidFlag | kDivideByZeroFlag | kOverflowFlag;

struct FpcrState {
    const char *name;
    std::uint64_t fpcr;
};
constexpr FpcrState kHostileStates[] = {
    {"RoundUp", kRoundUp},         {"RoundDown", kRoundDown},   {"RoundTowardZero", kRoundTowardZero},
    {"FlushToZero", kFlushToZero}, {"DefaultNan", kDefaultNan}, {"AllAtOnce", kRoundDown | kFlushToZero | kDefaultNan},
};

// Guest code of our own, in a page of its own.
constexpr std::uint64_t kProbeCode = 0x04000000;
constexpr std::uint32_t kReturn = 0xD65F03C0;
constexpr std::uint32_t kDivide = 0x1E611800;    // fdiv d0, d0, d1
constexpr std::uint32_t kMultiply = 0x1E610800;  // fmul d0, d0, d1

class ProbeCode {
public:
    explicit ProbeCode(EmulatedHost &host) : host_(host) {
        host.guest().map(kProbeCode, 0x1000, UC_PROT_READ | UC_PROT_EXEC);
    }
    Arm64Outcome run(std::uint32_t instruction, double a, double b, std::uint64_t fpcr) {
        const std::uint32_t code[] = {instruction, kReturn};
        host_.guest().write(kProbeCode, code, sizeof code);
        Arm64Setup setup;
        setup.fpcr = fpcr;
        return host_.call_arm64_address(kProbeCode, RegisterArguments().f64(a).f64(b), setup);
    }

private:
    EmulatedHost &host_;
};

// Why the emulator cannot stand in for the processor here, or empty.
std::string controls_not_applied(ProbeCode &probe) {
    const double third_nearest = probe.run(kDivide, 1.0, 3.0, 0).d0();
    if (probe.run(kDivide, 1.0, 3.0, kRoundUp).d0() == third_nearest) return "FPCR rounding is not applied";
    const double smallest = std::numeric_limits<double>::denorm_min();
    if (probe.run(kMultiply, smallest, 1.0, kFlushToZero).d0_bits != 0) return "FPCR.FZ is not applied";
    const double payload_nan = std::bit_cast<double>(std::uint64_t{0x7FF8000000000123});
    if (probe.run(kMultiply, payload_nan, 1.0, kDefaultNan).d0_bits != 0x7FF8000000000000)
        return "FPCR.DN is not applied";
    return {};
}

bool sets_flags(ProbeCode &probe) { return (probe.run(kDivide, 1.0, 0.0, 0).fpsr_after & kDivideByZeroFlag) != 0; }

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
