// Every export under the floating-point settings hosts run with, hostile
// arguments included: no call may leave the invalid, zero-divide or overflow
// flag set in the x87 status word or in MXCSR, change either control word,
// or give a result other than the one it gives under the default settings.
// Flags are read, not trapped: CPU emulators set them but do not trap.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "tests/support/x87_fields.h"
#include "tests/wine/call_plan.h"
#include "tests/wine/floating_point_state.h"
#include "tests/wine/probed_call.h"

namespace redivu::wine {
namespace {

constexpr bool kThirtyTwoBit = sizeof(void *) == 4;

// Host x87 control words: the default; 64-bit precision with invalid,
// zero-divide and overflow unmasked; round toward zero; single precision.
// 64-bit code does not use the x87, so there only the default is tried.
std::vector<std::uint16_t> x87_controls() {
    if (!kThirtyTwoBit) return {kDefaultState.x87_control};
    return {0x027F, 0x1332, 0x0F7F, 0x007F};
}
// MXCSR: the default; round toward zero; invalid, zero-divide and overflow
// unmasked.
constexpr std::uint32_t kMxcsrSettings[] = {0x1F80, 0x7F80, 0x1900};

constexpr std::size_t kMostReportedFailures = 30;

struct Findings {
    std::size_t failures = 0;
    void report(const std::string &line) {
        if (++failures <= kMostReportedFailures) ADD_FAILURE() << line;
    }
};

std::string state_name(FloatingPointState state) {
    char text[48];
    std::snprintf(text, sizeof text, "x87 0x%04X, MXCSR 0x%04X", state.x87_control, state.mxcsr);
    return text;
}

TEST(FloatingPointState, NoFlagNoControlChangeSameResults) {
    const std::vector<PlannedCall> calls = hostile_calls();
    std::vector<ReturnedValue> baseline;
    for (const PlannedCall &call : calls) {
        baseline.push_back(probe_export(*call.row, call.first, call.second, kDefaultState).value);
    }
    const bool compare_single_precision = x87_loads_doubles_exactly_at_single_precision();
    if (!compare_single_precision) {
        std::printf("floating point: this CPU cuts doubles loaded onto the x87 to 24 bits under single "
                    "precision; results are not compared under x87 0x007F (flags and control words are)\n");
    }

    Findings findings;
    std::size_t probed = 0;
    std::size_t states = 0;
    for (std::uint16_t x87 : x87_controls()) {
        for (std::uint32_t mxcsr : kMxcsrSettings) {
            const FloatingPointState state{x87, mxcsr};
            ++states;
            const bool compare = compare_single_precision || (x87 & x87::kPrecisionControlBits) != x87::kSinglePrecision;
            for (std::size_t i = 0; i < calls.size(); ++i) {
                const PlannedCall &call = calls[i];
                const ProbedCall result = probe_export(*call.row, call.first, call.second, state);
                ++probed;
                const std::string where = "call " + std::to_string(i) + " " + describe(call) + " under " + state_name(state);
                const std::uint32_t x87_flags = x87::status_word(result.frame.after_call.status) & kForbiddenFlags;
                const std::uint32_t sse_flags = result.frame.mxcsr_out & kForbiddenFlags;
                if (x87_flags != 0) findings.report(where + ": x87 status flags " + std::to_string(x87_flags));
                if (sse_flags != 0) findings.report(where + ": MXCSR flags " + std::to_string(sse_flags));
                if (x87::control_bits(result.frame.after_call.control) != x87::control_bits(x87)) {
                    findings.report(where + ": x87 control word now " +
                                    std::to_string(x87::control_bits(result.frame.after_call.control)));
                }
                if ((result.frame.mxcsr_out & ~kMxcsrFlags) != (mxcsr & ~kMxcsrFlags)) {
                    findings.report(where + ": MXCSR now " + std::to_string(result.frame.mxcsr_out));
                }
                if (compare && !call.live && !(result.value == baseline[i])) {
                    std::ostringstream line;
                    line << where << ": gave " << result.value << ", default settings gave " << baseline[i];
                    findings.report(line.str());
                }
            }
        }
    }
    EXPECT_EQ(findings.failures, 0u) << findings.failures << " findings, the first " << kMostReportedFailures << " shown";
    std::printf("floating point: %zu calls (%zu per setting) under %zu settings: %zu findings\n", probed,
                calls.size(), states, findings.failures);
}

}  // namespace
}  // namespace redivu::wine
