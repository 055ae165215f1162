// A 64-bit x86 CPU running one thread: a stack, the thread environment block
// GS points at (read by Windows code only), and the argument and result
// registers for the import stubs, as the Windows x64 convention places them
// or, for a Mac library, as the System V one does.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/hosts/emulated/host/guest_machine.h"

namespace redivu::emulated {

enum class X64Convention { windows, system_v };

class X64Machine : public GuestMachine {
public:
    // What a stub leaves in the upper half of rax above a 32-bit result.
    static constexpr std::uint64_t kUpperResultGarbage = 0xA5A5A5A500000000;

    explicit X64Machine(X64Convention convention = X64Convention::windows);

    X64Convention convention() const { return convention_; }

    std::uint16_t pe_machine() const override;
    cs_arch disassembler_arch() const override { return CS_ARCH_X86; }
    cs_mode disassembler_mode() const override { return CS_MODE_64; }
    std::uint64_t program_counter() const override { return reg(UC_X86_REG_RIP); }
    // Windows: rcx, rdx, r8, r9, then the stack above the 32-byte shadow space.
    // System V: rdi, rsi, rdx, rcx, r8, r9, then the stack above the return address.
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

private:
    X64Convention convention_;
};

}  // namespace redivu::emulated
