// Puts this x86-64 process's own floating-point unit into one of the states
// of hostile_floating_point.h for the length of a scope, and reads back what
// the code under test left in it.
#pragma once

#include <xmmintrin.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include "tests/support/floating_point/control_registers.h"
#include "tests/support/floating_point/hostile_floating_point.h"

namespace redivu::hostile {

inline std::uint16_t read_x87_control() { return control_registers::x87_control_word(); }

inline void write_x87_control(std::uint16_t control) { control_registers::set_x87_control_word(control); }

// True when this process can run the state at all: one that unmasks an
// exception plain rounding raises would trap in the process's own arithmetic
// (see traps_on_rounding).
constexpr bool runs_natively(const FloatingPointState &state) { return !traps_on_rounding(state); }

// The hostile states this process runs.
inline std::vector<FloatingPointState> native_states() {
    std::vector<FloatingPointState> states;
    for (const FloatingPointState &state : kHostileStates) {
        if (runs_natively(state)) states.push_back(state);
    }
    return states;
}

// Sets the state with every exception flag cleared; puts back the state it
// found when it ends. Nothing inside the scope but the code under test may
// use floating point: exceptions may be unmasked.
class ScopedFloatingPointState {
public:
    explicit ScopedFloatingPointState(const FloatingPointState &state)
        : saved_x87_control_(read_x87_control()), saved_mxcsr_(_mm_getcsr()) {
        write_x87_control(state.x87_control);
        _mm_setcsr(state.mxcsr);
    }
    ~ScopedFloatingPointState() {
        _mm_setcsr(saved_mxcsr_);
        write_x87_control(saved_x87_control_);
    }
    ScopedFloatingPointState(const ScopedFloatingPointState &) = delete;
    ScopedFloatingPointState &operator=(const ScopedFloatingPointState &) = delete;

private:
    std::uint16_t saved_x87_control_;
    std::uint32_t saved_mxcsr_;
};

// MXCSR and the x87 control word as the code under test left them.
struct ControlsLeft {
    std::uint32_t mxcsr;
    std::uint16_t x87_control;
};

// Runs `body` under `state` and reads the controls it left, before the
// state found is put back.
template <typename Body>
ControlsLeft run_under(const FloatingPointState &state, Body body) {
    const ScopedFloatingPointState scope(state);
    body();
    return {_mm_getcsr(), read_x87_control()};
}

// One line on the states left out: those that unmask an exception plain
// rounding raises would trap in the process's own arithmetic.
inline void say_states_left_out() {
    std::printf(
        "floating-point states: %zu of the %zu hostile ones; the others unmask inexact, underflow or "
        "denormal, which a real processor traps on in any arithmetic (the emulated host's suite runs them)\n",
        native_states().size(), std::size(kHostileStates));
}

}  // namespace redivu::hostile
