/*
 * Gives a 64-bit guest its one stack, its thread block and a page to return to, then reads and
 * writes its registers for the callers and the import stubs. Construction does the same work for
 * both conventions, which differ here only in where stub_argument looks. Register traffic goes
 * through check_uc, so a failed emulator call surfaces there and not as a stale value. The xmm
 * accessors deal in the low eight bytes, enough for one double.
 */
#include "tests/hosts/emulated/host/x64_machine.h"

#include <cstring>
#include <stdexcept>

#include "tests/hosts/emulated/host/guest_layout.h"
#include "tests/support/file_images/pe_image.h"

namespace redivu::emulated {
namespace {

constexpr std::uint8_t kReturn = 0xC3;
constexpr std::uint64_t kShadowSpace = 32;
constexpr int kRegisterArguments = 4;
constexpr int kSystemVRegisterArguments = 6;

}  // namespace

X64Machine::X64Machine(X64Convention convention) : GuestMachine(UC_ARCH_X86, UC_MODE_64), convention_(convention) {
    // A call pushes this address as its return address, so the page must be mapped and executable
    // for the guest's last ret to land on.
    map(layout::kReturnSentinel, layout::kPageSize, UC_PROT_READ | UC_PROT_EXEC);
    map(layout::kThreadBlocks, layout::kThreadBlockStride, UC_PROT_READ | UC_PROT_WRITE);
    map(layout::kStacks, layout::kStackSize, UC_PROT_READ | UC_PROT_WRITE);
    // The TEB fields a Windows x64 function may read: stack base and limit, self.
    write64(thread_block() + 0x08, stack_top());
    write64(thread_block() + 0x10, layout::kStacks);
    write64(thread_block() + 0x30, thread_block());
    set_reg(UC_X86_REG_GS_BASE, thread_block());
}

std::uint16_t X64Machine::pe_machine() const { return pe::PeImage::kMachineAmd64; }

std::uint64_t X64Machine::stub_argument(int index) const {
    static constexpr int kRegisters[kRegisterArguments] = {UC_X86_REG_RCX, UC_X86_REG_RDX, UC_X86_REG_R8,
                                                           UC_X86_REG_R9};
    if (index < 0) throw std::runtime_error("negative stub argument");
    if (convention_ == X64Convention::system_v) {
        static constexpr int kSystemVRegisters[kSystemVRegisterArguments] = {
            UC_X86_REG_RDI, UC_X86_REG_RSI, UC_X86_REG_RDX, UC_X86_REG_RCX, UC_X86_REG_R8, UC_X86_REG_R9};
        if (index < kSystemVRegisterArguments) return reg(kSystemVRegisters[index]);
        // At stub entry rsp points at the return address, so index 6 is at rsp + 8 and index 7 at
        // rsp + 16.
        return read64(reg(UC_X86_REG_RSP) + 8 + 8 * static_cast<std::uint64_t>(index - kSystemVRegisterArguments));
    }
    // Index 4 is the first one in memory, at rsp + 40: 8 for the return address, 32 of shadow
    // space.
    if (index < kRegisterArguments) return reg(kRegisters[index]);
    // Above the return address and the shadow space of the four register arguments.
    return read64(reg(UC_X86_REG_RSP) + 8 + kShadowSpace + 8 * static_cast<std::uint64_t>(index - kRegisterArguments));
}

// The byte count goes unused because in both 64-bit conventions the caller removes stack
// arguments.
std::vector<std::uint8_t> X64Machine::stub_return(std::uint16_t) const { return {kReturn}; }

std::uint64_t X64Machine::reg(int id) const {
    // Zeroed first, so a register narrower than 64 bits still yields defined upper bytes.
    std::uint64_t value = 0;
    check_uc(uc_reg_read(engine(), id, &value), "uc_reg_read");
    return value;
}

void X64Machine::set_reg(int id, std::uint64_t value) { check_uc(uc_reg_write(engine(), id, &value), "uc_reg_write"); }

std::uint64_t X64Machine::xmm_low(int index) const {
    std::uint8_t bytes[16] = {};
    check_uc(uc_reg_read(engine(), UC_X86_REG_XMM0 + index, bytes), "read xmm");
    std::uint64_t low;
    std::memcpy(&low, bytes, sizeof low);
    return low;
}

void X64Machine::set_xmm_low(int index, std::uint64_t value) {
    std::uint8_t bytes[16] = {};
    // The emulator writes all 16 bytes, so the current ones are read first to keep the upper half.
    check_uc(uc_reg_read(engine(), UC_X86_REG_XMM0 + index, bytes), "read xmm");
    std::memcpy(bytes, &value, sizeof value);
    check_uc(uc_reg_write(engine(), UC_X86_REG_XMM0 + index, bytes), "write xmm");
}

std::uint64_t X64Machine::thread_block() const { return layout::kThreadBlocks; }

// One past the last mapped byte: a caller must move down before storing anything.
std::uint64_t X64Machine::stack_top() const { return layout::kStacks + layout::kStackSize; }

}  // namespace redivu::emulated
