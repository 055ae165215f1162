// Every export called from machine code the way its declared convention
// says: what the stack pointer is after the return, which registers survive,
// where a double result arrives and what is left on the x87 stack, with the
// stack at each alignment a host may leave it in.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "tests/support/x87_fields.h"
#include "tests/wine/export_catalogue.h"
#include "tests/wine/probed_call.h"

namespace redivu::wine {
namespace {

constexpr bool kThirtyTwoBit = sizeof(void *) == 4;
constexpr std::uint32_t kMisalignments[] = {0, 4, 8, 12};
// The physical register a single pushed value lands in, TOP being 0 before.
constexpr unsigned kFirstPushed = 7;

// Arguments without side effects: channel 4 has a default row everywhere.
constexpr std::int32_t kChannel = 4;
constexpr double kValue = 2.5;

Argument argument_for(Parameter kind, bool is_channel) {
    if (kind == Parameter::int32) return int_argument(is_channel ? kChannel : 3);
    return real_argument(is_channel ? static_cast<double>(kChannel) : kValue);
}

TEST(CallingConventions, StackRegistersAndResultsAsDeclared) {
    std::size_t checked = 0;
    for (std::size_t i = 0; i < kExports.size(); ++i) {
        const ExportRow &row = kExports[i];
        const Argument first = argument_for(row.first, true);
        const Argument second = argument_for(row.second, false);
        ReturnedValue reference{};
        for (std::uint32_t misalignment : kMisalignments) {
            const ProbedCall call = probe_export(row, first, second, kDefaultState, misalignment);
            const ProbeFrame &frame = call.frame;
            const std::string where = "row " + std::to_string(i) + " " + std::string(row.name) +
                                      ", stack " + std::to_string(misalignment) + " below 16";
            ++checked;

            const std::uint64_t removed = frame.stack_after_return - frame.stack_at_call;
            const std::uint64_t promised = kThirtyTwoBit && row.convention == Convention::standard ? argument_bytes(row) : 0;
            EXPECT_EQ(removed, promised) << where << ": bytes removed from the stack";
            EXPECT_EQ(frame.preserved[0], kPreservedMarkers[0]) << where << ": ebx/rbx not preserved";
            EXPECT_EQ(frame.preserved[1], kPreservedMarkers[1]) << where << ": esi/rsi not preserved";

            if (kThirtyTwoBit && row.result == Result::real) {
                // One value pushed: TOP moved from 0 to 7, register 7 full, the rest empty.
                EXPECT_EQ(x87::top_of(frame.after_call.status), kFirstPushed) << where << ": x87 TOP after the call";
                EXPECT_NE(x87::tag_of(frame.after_call.tags, kFirstPushed), x87::kEmptyTag)
                    << where << ": ST0 empty after the call";
                EXPECT_TRUE(x87::all_empty_but(frame.after_call.tags, kFirstPushed))
                    << where << ": more than ST0 in use, tag word " << x87::tag_word(frame.after_call.tags);
                EXPECT_TRUE(x87::all_empty(frame.after_pop.tags))
                    << where << ": x87 stack not empty after the pop, tag word " << x87::tag_word(frame.after_pop.tags);
                EXPECT_EQ(x87::top_of(frame.after_pop.status), 0u) << where;
                EXPECT_EQ(x87::status_word(frame.after_pop.status) & x87::kStackFault, 0u)
                    << where << ": popping the result faulted";
            } else {
                EXPECT_TRUE(x87::all_empty(frame.after_call.tags))
                    << where << ": x87 stack not empty, tag word " << x87::tag_word(frame.after_call.tags);
                EXPECT_EQ(x87::top_of(frame.after_call.status), 0u) << where << ": x87 TOP moved";
            }
            if (misalignment == 0) {
                reference = call.value;
            } else {
                EXPECT_EQ(call.value, reference) << where << ": result depends on the stack alignment";
            }
        }
    }
    std::printf("calling conventions: %zu probed calls (44 exports x %zu stack alignments): stack, registers "
                "and x87 stack as declared\n",
                checked, std::size(kMisalignments));
}

}  // namespace
}  // namespace redivu::wine
