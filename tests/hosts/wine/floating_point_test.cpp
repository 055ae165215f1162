// Every export under the floating-point settings hosts run with (the shared
// table, tests/support/floating_point/hostile_floating_point.h), hostile arguments included:
// no call may leave the invalid, zero-divide or overflow flag set in the x87
// status word or in MXCSR, change either control word, or give a result other
// than the one it gives under the default settings. Flags are read, not
// trapped: CPU emulators set them but do not trap. Only this suite checks
// flags: the emulated host's CPU sets none.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "tests/hosts/wine/call_plan.h"
#include "tests/hosts/wine/floating_point_state.h"
#include "tests/hosts/wine/observed_call.h"
#include "tests/support/floating_point/hostile_floating_point.h"
#include "tests/support/floating_point/x87_fields.h"

namespace redivu::wine {
namespace {

constexpr bool kThirtyTwoBit = sizeof(void *) == 4;

// The default state and every state of the shared table this machine can run:
// 64-bit code does not use the x87, so there only the default x87 control is
// tried; states that unmask the precision exception trap in any arithmetic on
// a real CPU, the test's own included, so they run in the emulated host only.
std::vector<FloatingPointState> states_run_here() {
    std::vector<FloatingPointState> states{hostile::kDefaultState};
    for (const FloatingPointState &state : hostile::kHostileStates) {
        if (hostile::traps_on_rounding(state)) {
            std::printf(
                "floating point: %s left to the emulated host: it unmasks the precision exception, on "
                "which a real CPU traps in any arithmetic\n",
                state.name);
        } else if (kThirtyTwoBit || !hostile::changes_x87(state)) {
            states.push_back(state);
        }
    }
    return states;
}

constexpr std::size_t kMostReportedFailures = 30;

struct Findings {
    std::size_t failures = 0;
    void report(const std::string &line) {
        if (++failures <= kMostReportedFailures) ADD_FAILURE() << line;
    }
};

std::string state_name(const FloatingPointState &state) {
    char text[96];
    std::snprintf(text, sizeof text, "%s (x87 0x%04X, MXCSR 0x%04X)", state.name, state.x87_control, state.mxcsr);
    return text;
}

TEST(FloatingPointState, NoFlagNoControlChangeSameResults) {
    const std::vector<PlannedCall> calls = hostile_calls();
    std::vector<ReturnedValue> baseline;
    for (const PlannedCall &call : calls) {
        baseline.push_back(observe_export(*call.row, call.first, call.second, hostile::kDefaultState).value);
    }
    const bool compare_single_precision = x87_loads_doubles_exactly_at_single_precision();
    if (!compare_single_precision) {
        std::printf(
            "floating point: this CPU cuts doubles loaded onto the x87 to 24 bits under single "
            "precision; results are not compared under x87 0x007F (flags and control words are)\n");
    }

    Findings findings;
    std::size_t observed = 0;
    std::size_t states = 0;
    for (const FloatingPointState &state : states_run_here()) {
        ++states;
        const bool compare =
            compare_single_precision || (state.x87_control & x87::kPrecisionControlBits) != x87::kSinglePrecision;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const PlannedCall &call = calls[i];
            const ObservedCall result = observe_export(*call.row, call.first, call.second, state);
            const ObserverFrame &frame = result.frame;
            ++observed;
            const std::string where =
                "call " + std::to_string(i) + " " + describe(call) + " under " + state_name(state);
            const hostile::StateAfterCall after{frame.after_call.control, frame.mxcsr_out, true,
                                                frame.after_call.status};
            for (const std::string &finding : hostile::state_findings(state, after)) {
                findings.report(where + ": " + finding);
            }
            if (compare && !call.live && !(result.value == baseline[i])) {
                std::ostringstream line;
                line << where << ": gave " << result.value << ", default settings gave " << baseline[i];
                findings.report(line.str());
            }
        }
    }
    EXPECT_EQ(findings.failures, 0u) << findings.failures << " findings, the first " << kMostReportedFailures
                                     << " shown";
    std::printf("floating point: %zu calls (%zu per setting) under %zu settings: %zu findings\n", observed,
                calls.size(), states, findings.failures);
}

}  // namespace
}  // namespace redivu::wine
