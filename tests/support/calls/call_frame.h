// A call's observed frame: what a caller sees around one call into the built
// library (stack pointer, callee-saved registers, x87 stack), and what the
// export list says it must see. The emulated 32-bit host and the Wine suites
// each observe calls their own way and check them here, so the rules of the
// calling conventions are written once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exports/export_list.h"
#include "tests/support/floating_point/x87_fields.h"

namespace redivu::call_frame {

using export_list::Export;

enum class Machine { x86_32, x86_64 };

// Bytes below a 16-byte boundary the stack may be left at by a host: hosts
// built by other compilers keep it only 4-byte aligned.
inline constexpr std::uint32_t kStackMisalignments[] = {0, 4, 8, 12};

struct ExpectedFrame {
    std::uint32_t bytes_removed;  // argument bytes the callee itself pops
    unsigned x87_values_left;     // a 32-bit double result arrives in ST0, nothing else stays
};

constexpr ExpectedFrame expected_frame(const Export &e, Machine machine) {
    if (machine == Machine::x86_64) return {0, 0};
    const bool callee_pops = e.convention == export_list::Convention::standard_call;
    return {callee_pops ? export_list::argument_bytes(e) : 0, e.result == export_list::Result::real ? 1u : 0u};
}

struct KeptRegister {
    const char *name;
    bool kept;
};

// What one suite saw. x87 fields as the processor stores them (only their
// defined bits are read); tags may be absent where the observer cannot read them.
struct ObservedFrame {
    std::int64_t bytes_removed = 0;  // stack pointer after the return minus at the call
    std::vector<KeptRegister> registers;
    std::uint32_t x87_status_before = 0;
    std::uint32_t x87_status_after = 0;
    bool tags_observed = false;
    std::uint32_t x87_tags_after = x87::kAllEmptyTags;  // the stack empty before the call
};

inline unsigned x87_values_left(const ObservedFrame &frame) {
    constexpr unsigned kRegisters = x87::kTopMask + 1;
    return (x87::top_of(frame.x87_status_before) + kRegisters - x87::top_of(frame.x87_status_after)) % kRegisters;
}

// Each way the frame differs from the rules, in words; empty when it keeps them.
inline std::vector<std::string> frame_findings(const Export &e, Machine machine, const ObservedFrame &frame) {
    const ExpectedFrame expected = expected_frame(e, machine);
    std::vector<std::string> findings;
    if (frame.bytes_removed != expected.bytes_removed) {
        findings.push_back("removed " + std::to_string(frame.bytes_removed) + " argument bytes, expected " +
                           std::to_string(expected.bytes_removed));
    }
    for (const KeptRegister &reg : frame.registers) {
        if (!reg.kept) findings.push_back(std::string(reg.name) + " not preserved");
    }
    const unsigned left = x87_values_left(frame);
    if (left != expected.x87_values_left) {
        findings.push_back("left " + std::to_string(left) + " values on the x87 stack, expected " +
                           std::to_string(expected.x87_values_left));
    }
    if (frame.tags_observed) {
        const unsigned top = x87::top_of(frame.x87_status_after);
        const bool tags_right = expected.x87_values_left == 0
                                    ? x87::all_empty(frame.x87_tags_after)
                                    : x87::tag_of(frame.x87_tags_after, top) != x87::kEmptyTag &&
                                          x87::all_empty_but(frame.x87_tags_after, top);
        if (!tags_right) findings.push_back("x87 tag word " + std::to_string(x87::tag_word(frame.x87_tags_after)));
    }
    return findings;
}

}  // namespace redivu::call_frame
