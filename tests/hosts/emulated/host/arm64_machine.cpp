/*
 * Sets up Unicorn's ARM64 CPU with the mappings a single guest thread needs: the return page, the
 * thread block and the stack. The constructor fills the thread block with the stack's bounds but
 * leaves the registers alone, so x18 points nowhere useful until a caller writes it. Import stubs
 * read arguments and return results through the same register access, where a Unicorn error goes
 * to check_uc.
 */
#include "tests/hosts/emulated/host/arm64_machine.h"

#include <stdexcept>

#include "tests/hosts/emulated/host/guest_layout.h"
#include "tests/support/file_images/pe_image.h"

namespace redivu::emulated {
namespace {

constexpr int kArgumentRegisters = 8;
constexpr std::uint8_t kReturn[] = {0xC0, 0x03, 0x5F, 0xD6};  // ret

}  // namespace

Arm64Machine::Arm64Machine(Processor processor)
    : GuestMachine(UC_ARCH_ARM64, UC_MODE_ARM,
                   processor == Processor::apple_silicon ? UC_CPU_ARM64_MAX : kDefaultCpuModel) {
    map(layout::kReturnSentinel, layout::kPageSize, UC_PROT_READ | UC_PROT_EXEC);
    map(layout::kThreadBlocks, layout::kThreadBlockStride, UC_PROT_READ | UC_PROT_WRITE);
    map(layout::kStacks, layout::kStackSize, UC_PROT_READ | UC_PROT_WRITE);
    // The TEB fields a Windows on ARM64 function may read: self, stack base and limit.
    write64(thread_block() + 0x08, stack_top());
    // The stack grows down, so its limit at 0x10 is the lowest address and its base at 0x08 the
    // end past the highest.
    write64(thread_block() + 0x10, layout::kStacks);
    write64(thread_block() + 0x30, thread_block());
}

std::uint16_t Arm64Machine::pe_machine() const { return pe::PeImage::kMachineArm64; }

std::uint64_t Arm64Machine::stub_argument(int index) const {
    if (index < 0 || index >= kArgumentRegisters) throw std::runtime_error("stub argument beyond x7");
    return reg(x(index));
}

// The argument size is ignored because a callee pops nothing when its arguments travel in
// registers.
std::vector<std::uint8_t> Arm64Machine::stub_return(std::uint16_t) const {
    return {std::begin(kReturn), std::end(kReturn)};
}

std::uint64_t Arm64Machine::reg(int id) const {
    std::uint64_t value = 0;
    check_uc(uc_reg_read(engine(), id, &value), "uc_reg_read");
    return value;
}

void Arm64Machine::set_reg(int id, std::uint64_t value) {
    check_uc(uc_reg_write(engine(), id, &value), "uc_reg_write");
}

std::uint64_t Arm64Machine::thread_block() const { return layout::kThreadBlocks; }

std::uint64_t Arm64Machine::stack_top() const { return layout::kStacks + layout::kStackSize; }

// Unicorn numbers x0 to x28 in one run but keeps x29 and x30 elsewhere, so adding to X0 is valid
// only up to 28.
int Arm64Machine::x(int index) {
    if (index < 0 || index > 28) throw std::runtime_error("no register x" + std::to_string(index) + " by number");
    return UC_ARM64_REG_X0 + index;
}

int Arm64Machine::d(int index) {
    if (index < 0 || index > 31) throw std::runtime_error("no register d" + std::to_string(index));
    return UC_ARM64_REG_D0 + index;
}

}  // namespace redivu::emulated
