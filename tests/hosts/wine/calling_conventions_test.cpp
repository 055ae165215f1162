// Every export called from machine code the way its declared convention
// says, with the stack at each alignment a host may leave it in: the frame
// the caller sees checked by the rules of tests/support/calls/call_frame.h (the
// emulated host applies the same rules), the popped x87 result, and a result
// that does not move with the alignment. Here the code runs on a real (or
// user-mode emulated) CPU under the Windows loader, for both bitnesses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/hosts/wine/observed_call.h"
#include "tests/support/calls/call_frame.h"
#include "tests/support/floating_point/x87_fields.h"

namespace redivu::wine {
namespace {

using call_frame::Machine;

constexpr Machine kMachine = sizeof(void *) == 4 ? Machine::x86_32 : Machine::x86_64;
// Registers the observer sets before each call and reads back after it.
constexpr const char *kPreservedNames[2] = {"ebx/rbx", "esi/rsi"};

// Arguments without side effects: channel 4 has a default row everywhere.
constexpr std::int32_t kChannel = 4;
constexpr std::int32_t kIntegerValue = 3;
constexpr double kValue = 2.5;

Argument argument_for(Parameter kind, bool is_channel) {
    if (kind == Parameter::int32) return int_argument(is_channel ? kChannel : kIntegerValue);
    return real_argument(is_channel ? static_cast<double>(kChannel) : kValue);
}

// The observer starts every call with an empty x87 stack, TOP at 0.
call_frame::ObservedFrame observed(const ObserverFrame &frame) {
    call_frame::ObservedFrame seen;
    seen.bytes_removed = static_cast<std::int64_t>(frame.stack_after_return - frame.stack_at_call);
    for (std::size_t i = 0; i < std::size(kPreservedNames); ++i) {
        seen.registers.push_back({kPreservedNames[i], frame.preserved[i] == kPreservedMarkers[i]});
    }
    seen.x87_status_before = 0;
    seen.x87_status_after = frame.after_call.status;
    seen.tags_observed = true;
    seen.x87_tags_after = frame.after_call.tags;
    return seen;
}

TEST(CallingConventions, StackRegistersAndResultsAsDeclared) {
    std::size_t checked = 0;
    for (std::size_t i = 0; i < export_list::kExports.size(); ++i) {
        const Export &row = export_list::kExports[i];
        const Argument first = argument_for(row.parameters[0], true);
        const Argument second = argument_for(row.parameters[1], false);
        const bool pops_a_result = call_frame::expected_frame(row, kMachine).x87_values_left > 0;
        ReturnedValue reference{};
        for (const std::uint32_t misalignment : call_frame::kStackMisalignments) {
            const ObservedCall call = observe_export(row, first, second, hostile::kDefaultState, misalignment);
            const ObserverFrame &frame = call.frame;
            const std::string where = "row " + std::to_string(i) + " " + std::string(row.name) + ", stack " +
                                      std::to_string(misalignment) + " below 16";
            ++checked;
            for (const std::string &finding : call_frame::frame_findings(row, kMachine, observed(frame))) {
                ADD_FAILURE() << where << ": " << finding;
            }
            if (pops_a_result) {
                // The observer popped the result: nothing may be left, and the pop must not fault.
                EXPECT_TRUE(x87::all_empty(frame.after_pop.tags))
                    << where << ": x87 stack not empty after the pop, tag word " << x87::tag_word(frame.after_pop.tags);
                EXPECT_EQ(x87::top_of(frame.after_pop.status), 0u) << where;
                EXPECT_EQ(x87::status_word(frame.after_pop.status) & x87::kStackFault, 0u)
                    << where << ": popping the result faulted";
            }
            if (misalignment == call_frame::kStackMisalignments[0]) {
                reference = call.value;
            } else {
                EXPECT_EQ(call.value, reference) << where << ": result depends on the stack alignment";
            }
        }
    }
    std::printf(
        "calling conventions: %zu observed calls (%zu exports x %zu stack alignments): stack, registers "
        "and x87 stack as declared\n",
        checked, export_list::kExports.size(), std::size(call_frame::kStackMisalignments));
}

}  // namespace
}  // namespace redivu::wine
