// A 64-bit ARM CPU running one thread of a Windows on ARM64 process: a stack,
// the thread environment block x18 points at (the platform register, which
// no function may change), and the AAPCS64 argument and result registers
// for the import stubs.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/hosts/emulated/host/guest_machine.h"

namespace redivu::emulated {

class Arm64Machine : public GuestMachine {
public:
    // What a stub leaves in the upper half of x0 above a 32-bit result: the
    // convention leaves those bits unspecified, so the library must not read them.
    static constexpr std::uint64_t kUpperResultGarbage = 0xA5A5A5A500000000;

    // The processor a library's code may assume: the ARMv8.0 baseline of
    // Windows on ARM64, or the newer one of Apple silicon (the Mac slice is
    // built for the M1 and uses, for example, LDAPR), which Unicorn's
    // "max" model gives.
    enum class Processor { baseline, apple_silicon };

    explicit Arm64Machine(Processor processor = Processor::baseline);

    std::uint16_t pe_machine() const override;
    cs_arch disassembler_arch() const override { return CS_ARCH_ARM64; }
    cs_mode disassembler_mode() const override { return CS_MODE_ARM; }
    std::uint64_t program_counter() const override { return reg(UC_ARM64_REG_PC); }
    std::uint64_t stub_argument(int index) const override;
    void set_stub_result(std::uint32_t value) override { set_reg(UC_ARM64_REG_X0, kUpperResultGarbage | value); }
    void set_stub_pointer_result(std::uint64_t value) override { set_reg(UC_ARM64_REG_X0, value); }
    std::vector<std::uint8_t> stub_return(std::uint16_t argument_bytes) const override;

    std::uint64_t reg(int id) const;
    void set_reg(int id, std::uint64_t value);

    std::uint64_t thread_block() const;  // the TEB x18 holds
    std::uint64_t stack_top() const;     // the first byte above the stack

    // x0 to x28 in order, and d0 to d31.
    static int x(int index);
    static int d(int index);
};

}  // namespace redivu::emulated
