/*
 * Builds a flat 32-bit protected-mode machine whose threads differ by TEB, stack and FS
 * descriptor. The constructor maps the memory, fills the descriptor table, points GDTR at it and
 * only then loads segment registers, since loading a selector reads its descriptor. add_thread
 * prepares a thread's TEB and descriptor without making it current; switch_to selects it by
 * loading FS. The number of threads is bounded by the regions and table slots laid out for
 * kMaxThreads.
 */
#include "tests/hosts/emulated/host/x86_machine.h"

#include <stdexcept>

#include "tests/hosts/emulated/host/guest_layout.h"
#include "tests/support/file_images/pe_image.h"

namespace redivu::emulated {
namespace {

// Slot 0 stays unused because x86 reserves the first GDT entry as the null descriptor.
constexpr int kCodeSlot = 1;
constexpr int kDataSlot = 2;
constexpr int kFirstThreadSlot = 3;
constexpr int kDescriptorSlots = kFirstThreadSlot + layout::kMaxThreads;
// Counted in 4 KiB pages and inclusive: 0xFFFFF + 1 pages make the full 4 GiB.
constexpr std::uint32_t kFlatLimitPages = 0xFFFFF;
constexpr std::uint32_t kFirstThreadId = 0x100;
constexpr std::uint32_t kProcessId = 0x40;
constexpr std::uint32_t kNoExceptionHandler = 0xFFFFFFFF;

// The low three bits hold the table choice and privilege level, so the slot sits above them: slot
// 3 gives 0x18.
std::uint32_t selector(int slot) { return static_cast<std::uint32_t>(slot) << 3; }  // GDT, ring 0

}  // namespace

X86Machine::X86Machine() : GuestMachine(UC_ARCH_X86, UC_MODE_32) {
    map(layout::kDescriptorTable, layout::kPageSize, UC_PROT_READ | UC_PROT_WRITE);
    map(layout::kReturnSentinel, layout::kPageSize, UC_PROT_READ | UC_PROT_EXEC);
    map(layout::kThreadBlocks, layout::kThreadBlockStride * layout::kMaxThreads, UC_PROT_READ | UC_PROT_WRITE);
    map(layout::kProcessBlock, layout::kPageSize, UC_PROT_READ | UC_PROT_WRITE);
    map(layout::kStacks, layout::kStackSize * layout::kMaxThreads, UC_PROT_READ | UC_PROT_WRITE);
    // add_thread returns a reference into this vector; reserving the maximum keeps earlier
    // references valid as threads are added.
    threads_.reserve(layout::kMaxThreads);

    write_descriptor(kCodeSlot, 0, kFlatLimitPages, true, true);
    write_descriptor(kDataSlot, 0, kFlatLimitPages, false, true);
    uc_x86_mmr table{};
    table.base = layout::kDescriptorTable;
    // The GDTR limit is the offset of the last valid byte, hence the minus one.
    table.limit = kDescriptorSlots * 8 - 1;
    check_uc(uc_reg_write(engine(), UC_X86_REG_GDTR, &table), "write GDTR");
    load_flat_segments();
    add_thread();
    switch_to(0);
}

std::uint16_t X86Machine::pe_machine() const { return pe::PeImage::kMachineI386; }

std::uint64_t X86Machine::stub_argument(int index) const {
    // Index 0 is at esp + 4 and index 2 at esp + 12; this holds only while ESP is as it was on
    // stub entry.
    return read32(reg(UC_X86_REG_ESP) + 4 + 4 * static_cast<std::uint32_t>(index));  // above the return address
}

std::vector<std::uint8_t> X86Machine::stub_return(std::uint16_t argument_bytes) const {
    constexpr std::uint8_t kReturn = 0xC3;
    constexpr std::uint8_t kReturnRemoving = 0xC2;
    // Zero bytes means the caller cleans up, so a plain ret is enough. Otherwise ret takes a
    // little-endian 16-bit count: 12 bytes of arguments give C2 0C 00.
    if (argument_bytes == 0) return {kReturn};
    return {kReturnRemoving, static_cast<std::uint8_t>(argument_bytes & 0xFF),
            static_cast<std::uint8_t>(argument_bytes >> 8)};
}

std::uint32_t X86Machine::reg(int id) const {
    std::uint32_t value = 0;
    check_uc(uc_reg_read(engine(), id, &value), "uc_reg_read");
    return value;
}

void X86Machine::set_reg(int id, std::uint32_t value) { check_uc(uc_reg_write(engine(), id, &value), "uc_reg_write"); }

// Base and limit are scattered over the eight bytes in the order the CPU expects. The flat data
// segment, base 0 and limit 0xFFFFF in pages, comes out as 0x00CF92000000FFFF; the code segment
// differs only in its access byte, 0x9A for 0x92.
void X86Machine::write_descriptor(int slot, std::uint32_t base, std::uint32_t limit, bool code, bool page_granular) {
    constexpr std::uint64_t kPresent = 0x80;
    constexpr std::uint64_t kCodeOrData = 0x10;
    constexpr std::uint64_t kExecuteRead = 0x0A;
    constexpr std::uint64_t kReadWrite = 0x02;
    constexpr std::uint64_t kDefault32Bit = 0x4;
    constexpr std::uint64_t kGranularity4K = 0x8;
    std::uint64_t descriptor = limit & 0xFFFF;
    descriptor |= static_cast<std::uint64_t>(base & 0xFFFFFF) << 16;
    descriptor |= (kPresent | kCodeOrData | (code ? kExecuteRead : kReadWrite)) << 40;
    descriptor |= static_cast<std::uint64_t>((limit >> 16) & 0xF) << 48;
    descriptor |= (kDefault32Bit | (page_granular ? kGranularity4K : 0)) << 52;
    descriptor |= static_cast<std::uint64_t>(base >> 24) << 56;
    write(layout::kDescriptorTable + static_cast<std::uint32_t>(slot) * 8, &descriptor, sizeof descriptor);
}

// FS is left out because it belongs to the current thread and is loaded by switch_to.
void X86Machine::load_flat_segments() {
    set_reg(UC_X86_REG_SS, selector(kDataSlot));
    set_reg(UC_X86_REG_DS, selector(kDataSlot));
    set_reg(UC_X86_REG_ES, selector(kDataSlot));
    set_reg(UC_X86_REG_GS, selector(kDataSlot));
}

GuestThread &X86Machine::add_thread() {
    const int index = static_cast<int>(threads_.size());
    // Checked before any write: a further index would reach past the mapped stacks and thread
    // blocks.
    if (index >= layout::kMaxThreads) throw std::runtime_error("too many emulated threads");
    const std::uint32_t block = layout::kThreadBlocks + static_cast<std::uint32_t>(index) * layout::kThreadBlockStride;
    const std::uint32_t stack_limit = layout::kStacks + static_cast<std::uint32_t>(index) * layout::kStackSize;
    // Ids go up in steps of 4, so thread 1 is 0x104. The TLS block starts one page above the TEB,
    // within the same mapped block.
    GuestThread thread{index,       kFirstThreadId + 4 * static_cast<std::uint32_t>(index),
                       block,       stack_limit + layout::kStackSize,
                       stack_limit, block + layout::kPageSize};
    write32(thread.teb + kTebExceptionList, kNoExceptionHandler);
    write32(thread.teb + kTebStackBase, thread.stack_top);
    write32(thread.teb + kTebStackLimit, thread.stack_limit);
    write32(thread.teb + kTebSelf, thread.teb);
    write32(thread.teb + kTebProcessId, kProcessId);
    write32(thread.teb + kTebThreadId, thread.id);
    // The pointer array starts at 0xF80, clear of the 64 TLS slots, which end at 0xE10 + 64 * 4 =
    // 0xF10.
    write32(thread.teb + kTebStaticTlsArray, thread.teb + kTebStaticTlsPointers);
    write32(thread.teb + kTebProcessBlock, layout::kProcessBlock);
    // Byte-granular and one page long, so FS spans the TEB but not the TLS block above it.
    write_descriptor(kFirstThreadSlot + index, thread.teb, layout::kPageSize - 1, false, false);
    threads_.push_back(thread);
    return threads_.back();
}

// Each thread has its own descriptor, so a switch just loads another selector: 0x18 for thread 0,
// 0x20 for thread 1. ESP and the general registers keep their values; the caller has to set them
// for the new thread.
void X86Machine::switch_to(int thread_index) {
    if (thread_index < 0 || thread_index >= static_cast<int>(threads_.size()))
        throw std::runtime_error("no emulated thread " + std::to_string(thread_index));
    current_ = thread_index;
    set_reg(UC_X86_REG_FS, selector(kFirstThreadSlot + thread_index));
}

}  // namespace redivu::emulated
