// A call into the library made the way a host's machine code makes it, with
// everything around the call observed: the floating-point control and status
// the callee leaves behind, the x87 register stack, the stack pointer and the
// registers the callee must preserve. Written in assembly (call_observer_x86.cpp,
// call_observer_x64.cpp) so that no compiled code of the test runs between setting
// the floating-point state, the call and reading the state back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace redivu::wine {

// The x87 environment as FNSTENV stores it in 32-bit protected mode.
struct X87Environment {
    std::uint32_t control;
    std::uint32_t status;
    std::uint32_t tags;
    std::uint32_t instruction_pointer;
    std::uint32_t instruction_selector;
    std::uint32_t operand_pointer;
    std::uint32_t operand_selector;
};

// Filled in by the caller up to `result_on_x87` and `preserved`, by the observer
// after that.
// The assembly addresses the fields by the offsets checked below.
// Laid out by hand: one column of notes for the whole frame.
// clang-format off
struct ObserverFrame {
    std::uint32_t x87_control_in;       // loaded just before the call
    std::uint32_t mxcsr_in;             // loaded just before the call, flags clear
    std::uint32_t misalignment;         // 32-bit: bytes below a 16-byte boundary before the arguments
    std::uint32_t result_on_x87;        // 32-bit: the callee returns a double in ST0, pop it
    std::uint32_t saved_mxcsr;          // the test's own state, put back afterwards
    std::uint32_t saved_x87_control;
    std::uint32_t mxcsr_out;            // read right after the call
    std::uint32_t unused;
    std::uint64_t stack_at_call;        // stack pointer at the call instruction
    std::uint64_t stack_after_return;   // and right after the callee returned
    std::uint64_t preserved[2];         // ebx/rbx and esi/rsi: set before the call, read after it
    std::uint64_t integer_result;       // eax (edx in the high half) or rax
    std::uint64_t real_result;          // ST0 popped as a double, or xmm0
    X87Environment after_call;          // right after the call
    X87Environment after_pop;           // after popping the double result, if any
};
// clang-format on
static_assert(offsetof(ObserverFrame, x87_control_in) == 0);
static_assert(offsetof(ObserverFrame, mxcsr_in) == 4);
static_assert(offsetof(ObserverFrame, misalignment) == 8);
static_assert(offsetof(ObserverFrame, result_on_x87) == 12);
static_assert(offsetof(ObserverFrame, saved_mxcsr) == 16);
static_assert(offsetof(ObserverFrame, saved_x87_control) == 20);
static_assert(offsetof(ObserverFrame, mxcsr_out) == 24);
static_assert(offsetof(ObserverFrame, stack_at_call) == 32);
static_assert(offsetof(ObserverFrame, stack_after_return) == 40);
static_assert(offsetof(ObserverFrame, preserved) == 48);
static_assert(offsetof(ObserverFrame, integer_result) == 64);
static_assert(offsetof(ObserverFrame, real_result) == 72);
static_assert(offsetof(ObserverFrame, after_call) == 80);
static_assert(offsetof(ObserverFrame, after_pop) == 108);

// 32-bit: pushes words[count-1] down to words[0] and calls `function`.
// 64-bit: passes words[0..1] and words[2..3] as the first two arguments, in
// both the integer and the SSE register of each position, and calls
// `function` with the 32 bytes of spill space the convention wants.
extern "C" void redivu_observed_call(const void *function, const std::uint32_t *words, std::uint32_t count,
                                     ObserverFrame *frame);

}  // namespace redivu::wine
