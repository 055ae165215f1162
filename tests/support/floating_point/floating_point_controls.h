// The processor's floating-point controls, as a host sets them: what a call
// must hand back unchanged, and the modes besides rounding that a host may
// run in. One source file per processor family implements it.
#pragma once

#include <cstdint>
#include <span>

namespace redivu::fp_controls {

// Every control the caller owns, status left out: on x86-64 MXCSR without its
// exception flags and the x87 control word; on aarch64 FPCR; on armhf FPSCR
// without its exception flags and condition codes.
std::uint64_t read();

// A mode the processor offers besides the rounding direction that changes
// how arithmetic treats its operands (flush-to-zero and alike).
struct Mode {
    const char *name;
    std::uint32_t bits;  // in the register that holds it (MXCSR, FPCR, FPSCR)
};
std::span<const Mode> modes();

// Switches the given bits of modes() on, or back off.
void set_mode(std::uint32_t bits, bool on);

}  // namespace redivu::fp_controls
