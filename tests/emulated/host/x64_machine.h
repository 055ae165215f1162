// A 64-bit x86 CPU running one thread of a 64-bit Windows process: a stack,
// the thread environment block GS points at, and the Windows x64 argument
// and result registers for the import stubs.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/emulated/host/guest_machine.h"

namespace redivu::emulated {

class X64Machine : public GuestMachine {
public:
    // What a stub leaves in the upper half of rax above a 32-bit result.
    static constexpr std::uint64_t kUpperResultGarbage = 0xA5A5A5A500000000;

    X64Machine();

    std::uint16_t pe_machine() const override;
    cs_arch disassembler_arch() const override { return CS_ARCH_X86; }
    cs_mode disassembler_mode() const override { return CS_MODE_64; }
    std::uint64_t program_counter() const override { return reg(UC_X86_REG_RIP); }
    // rcx, rdx, r8, r9, then the stack above the 32-byte shadow space.
    std::uint64_t stub_argument(int index) const override;
    void set_stub_result(std::uint32_t value) override { set_reg(UC_X86_REG_RAX, kUpperResultGarbage | value); }
    void set_stub_pointer_result(std::uint64_t value) override { set_reg(UC_X86_REG_RAX, value); }
    std::vector<std::uint8_t> stub_return(std::uint16_t argument_bytes) const override;

    std::uint64_t reg(int id) const;
    void set_reg(int id, std::uint64_t value);
    std::uint64_t xmm_low(int index) const;
    void set_xmm_low(int index, std::uint64_t value);

    std::uint64_t thread_block() const;
    std::uint64_t stack_top() const;
};

}  // namespace redivu::emulated
