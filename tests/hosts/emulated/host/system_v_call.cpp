// A call into the x86_64 slice of a Mac library, as the System V convention
// makes it: int32 and pointer arguments in rdi, rsi, rdx, rcx, r8, r9 (an
// int32 with garbage in the upper half), doubles in xmm0 to xmm7, each kind
// counting its own registers; rsp 16-byte aligned before the call pushes the
// return address; rbx, rbp, r12 to r15 and rsp checked preserved, every other
// register garbage. No shadow space and no red-zone use by the caller.
#include <iterator>
#include <stdexcept>

#include "tests/hosts/emulated/host/argument_registers.h"
#include "tests/hosts/emulated/host/emulated_host.h"
#include "tests/hosts/emulated/host/guest_layout.h"

namespace redivu::emulated {
namespace {

constexpr std::uint64_t kPreservedSentinel = 0x5A5A000000000000;
constexpr std::uint64_t kScratchGarbage = 0xC0FFEE99C0FFEE99;
// Below the entry rsp: the red zone a leaf function may use.
constexpr std::uint64_t kStackHeadroom = 0x400;
constexpr int kXmmRegisters = 16;
constexpr std::size_t kDoubleArgumentRegisters = 8;
constexpr std::uint64_t kInterruptsOnly = 0x202;

}  // namespace

X64Outcome EmulatedHost::call_system_v(const std::string &name, const RegisterArguments &arguments,
                                       const X64Setup &setup) {
    return call_by_name(name, [&](std::uint64_t address) { return call_system_v_address(address, arguments, setup); });
}

X64Outcome EmulatedHost::call_system_v_address(std::uint64_t address, const RegisterArguments &arguments,
                                               const X64Setup &setup) {
    X64Machine &m = x64();
    if (m.convention() != X64Convention::system_v)
        throw std::runtime_error("a System V call into a Windows DLL; use call_x64");
    const std::uint64_t entry_rsp = ((m.stack_top() - kStackHeadroom) & ~std::uint64_t{15}) - 8;
    m.write64(entry_rsp, layout::kReturnSentinel);
    for (const int id : {UC_X86_REG_RAX, UC_X86_REG_RCX, UC_X86_REG_RDX, UC_X86_REG_RSI, UC_X86_REG_RDI, UC_X86_REG_R8,
                         UC_X86_REG_R9, UC_X86_REG_R10, UC_X86_REG_R11})
        m.set_reg(id, kScratchGarbage);
    for (int i = 0; i < kXmmRegisters; ++i) m.set_xmm_low(i, kScratchGarbage);

    struct Preserved {
        const char *name;
        int id;
        std::uint64_t value;
    };
    const Preserved preserved[] = {
        {"rbx", UC_X86_REG_RBX, kPreservedSentinel | 1}, {"rbp", UC_X86_REG_RBP, kPreservedSentinel | 2},
        {"r12", UC_X86_REG_R12, kPreservedSentinel | 3}, {"r13", UC_X86_REG_R13, kPreservedSentinel | 4},
        {"r14", UC_X86_REG_R14, kPreservedSentinel | 5}, {"r15", UC_X86_REG_R15, kPreservedSentinel | 6},
        {"rsp", UC_X86_REG_RSP, entry_rsp + 8},
    };
    for (const Preserved &r : preserved) {
        if (r.id != UC_X86_REG_RSP) m.set_reg(r.id, r.value);
    }
    m.set_reg(UC_X86_REG_RSP, entry_rsp);

    static constexpr int kIntegerRegisters[] = {UC_X86_REG_RDI, UC_X86_REG_RSI, UC_X86_REG_RDX,
                                                UC_X86_REG_RCX, UC_X86_REG_R8,  UC_X86_REG_R9};
    place_by_kind(
        arguments, std::size(kIntegerRegisters), kDoubleArgumentRegisters,
        [&](std::size_t n, std::uint64_t value) { m.set_reg(kIntegerRegisters[n], value); },
        [&](std::size_t n, std::uint64_t bits) { m.set_xmm_low(static_cast<int>(n), bits); });
    check_uc(uc_reg_write(m.engine(), UC_X86_REG_MXCSR, &setup.mxcsr), "write MXCSR");
    m.set_reg(UC_X86_REG_EFLAGS, kInterruptsOnly);

    X64Outcome outcome;
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_MXCSR, &outcome.mxcsr_before), "read MXCSR");
    RunRecord run = run_to_return(m.engine(), address, UC_X86_REG_RIP);

    outcome.rax = m.reg(UC_X86_REG_RAX);
    outcome.xmm0_bits = m.xmm_low(0);
    for (const Preserved &r : preserved) {
        if (m.reg(r.id) != r.value) outcome.registers_changed.push_back(r.name);
    }
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_MXCSR, &outcome.mxcsr_after), "read MXCSR");
    outcome.instructions = run.instructions;
    outcome.platform_calls = std::move(run.platform_calls);
    return outcome;
}

}  // namespace redivu::emulated
