/*
 * Sets up a 32-bit x86 CPU in Unicorn that looks to a DLL like a Windows process with threads. The
 * constructor maps fixed regions, builds a descriptor table and creates thread 0. add_thread fills
 * a thread block and a descriptor for it, and switch_to points FS there. All threads share one set
 * of registers: switching changes only FS, so the caller has to set ESP and the rest. Engine
 * errors pass through check_uc and become exceptions.
 */
#include "tests/emulated/host/x86_machine.h"

#include <stdexcept>

#include "tests/emulated/host/guest_layout.h"

namespace redivu::emulated {
namespace {

// Slot 0 is left unused because x86 reserves the first GDT entry as the null descriptor.
constexpr int kCodeSlot = 1;
constexpr int kDataSlot = 2;
constexpr int kFirstThreadSlot = 3;
constexpr int kDescriptorSlots = kFirstThreadSlot + layout::kMaxThreads;
// The largest 20-bit limit. Counted in 4 KiB pages it spans the full 4 GiB address space.
constexpr std::uint32_t kFlatLimitPages = 0xFFFFF;
constexpr std::uint32_t kFirstThreadId = 0x100;
constexpr std::uint32_t kProcessId = 0x40;
// The value Windows uses to end the chain of exception handlers, so a walk along it finds no
// registered handler.
constexpr std::uint32_t kNoExceptionHandler = 0xFFFFFFFF;

// The low three bits hold the table choice and the privilege level, both zero here. Slot 2 gives
// 0x10, and slot 3, the first thread's, gives 0x18.
std::uint32_t selector(int slot) { return static_cast<std::uint32_t>(slot) << 3; }  // GDT, ring 0

}  // namespace

void check_uc(uc_err status, const char *what) {
    if (status != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(status));
}

X86Machine::X86Machine() {
    check_uc(uc_open(UC_ARCH_X86, UC_MODE_32, &engine_), "uc_open");
    map(layout::kDescriptorTable, layout::kPageSize, UC_PROT_READ | UC_PROT_WRITE);
    map(layout::kReturnSentinel, layout::kPageSize, UC_PROT_READ | UC_PROT_EXEC);
    map(layout::kThreadBlocks, layout::kThreadBlockStride * layout::kMaxThreads, UC_PROT_READ | UC_PROT_WRITE);
    map(layout::kProcessBlock, layout::kPageSize, UC_PROT_READ | UC_PROT_WRITE);
    map(layout::kStacks, layout::kStackSize * layout::kMaxThreads, UC_PROT_READ | UC_PROT_WRITE);
    // add_thread returns references into this vector. Reserving the maximum up front keeps them
    // valid, since no later push_back has to reallocate.
    threads_.reserve(layout::kMaxThreads);

    write_descriptor(kCodeSlot, 0, kFlatLimitPages, true, true);
    write_descriptor(kDataSlot, 0, kFlatLimitPages, false, true);
    uc_x86_mmr table{};
    table.base = layout::kDescriptorTable;
    // The GDTR limit is the offset of the last valid byte, not the size, hence the minus one.
    table.limit = kDescriptorSlots * 8 - 1;
    check_uc(uc_reg_write(engine_, UC_X86_REG_GDTR, &table), "write GDTR");
    // Loading a segment register reads its descriptor, so the table and GDTR have to be in place
    // first.
    load_flat_segments();
    add_thread();
    switch_to(0);
}

X86Machine::~X86Machine() {
    if (engine_ != nullptr) uc_close(engine_);
}

void X86Machine::map(std::uint32_t address, std::uint32_t size, std::uint32_t protection) {
    check_uc(uc_mem_map(engine_, address, size, protection), "uc_mem_map");
}

void X86Machine::read(std::uint32_t address, void *bytes, std::size_t size) const {
    check_uc(uc_mem_read(engine_, address, bytes, size), "uc_mem_read");
}

void X86Machine::write(std::uint32_t address, const void *bytes, std::size_t size) {
    check_uc(uc_mem_write(engine_, address, bytes, size), "uc_mem_write");
}

std::uint32_t X86Machine::read32(std::uint32_t address) const {
    std::uint32_t value;
    read(address, &value, sizeof value);
    return value;
}

void X86Machine::write32(std::uint32_t address, std::uint32_t value) { write(address, &value, sizeof value); }

// Reads one byte at a time so that it never touches memory beyond the NUL, which may be unmapped.
// The limit includes the NUL: with 4, "abc" is returned and "abcd" throws.
std::string X86Machine::read_c_string(std::uint32_t address, std::size_t limit) const {
    std::string text;
    for (std::size_t i = 0; i < limit; ++i) {
        char c;
        read(address + static_cast<std::uint32_t>(i), &c, 1);
        if (c == '\0') return text;
        text.push_back(c);
    }
    throw std::runtime_error("guest string without NUL within " + std::to_string(limit) + " bytes");
}

std::uint32_t X86Machine::reg(int id) const {
    std::uint32_t value = 0;
    check_uc(uc_reg_read(engine_, id, &value), "uc_reg_read");
    return value;
}

void X86Machine::set_reg(int id, std::uint32_t value) { check_uc(uc_reg_write(engine_, id, &value), "uc_reg_write"); }

// Packs an 8-byte segment descriptor, in which x86 splits both base and limit into separate
// pieces. The flat data segment, with base 0 and limit 0xFFFFF, comes out as 0x00CF92000000FFFF;
// the code segment differs only in having 9A for 92.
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
    // Without the granularity bit the limit counts bytes, as for the thread blocks.
    descriptor |= (kDefault32Bit | (page_granular ? kGranularity4K : 0)) << 52;
    descriptor |= static_cast<std::uint64_t>(base >> 24) << 56;
    write(layout::kDescriptorTable + static_cast<std::uint32_t>(slot) * 8, &descriptor, sizeof descriptor);
}

void X86Machine::load_flat_segments() {
    set_reg(UC_X86_REG_SS, selector(kDataSlot));
    set_reg(UC_X86_REG_DS, selector(kDataSlot));
    set_reg(UC_X86_REG_ES, selector(kDataSlot));
    set_reg(UC_X86_REG_GS, selector(kDataSlot));
}

GuestThread &X86Machine::add_thread() {
    const int index = static_cast<int>(threads_.size());
    // Checked before any write, because a further index would run past the mapped blocks, the
    // stacks and the descriptor table's limit.
    if (index >= layout::kMaxThreads) throw std::runtime_error("too many emulated threads");
    const std::uint32_t block = layout::kThreadBlocks + static_cast<std::uint32_t>(index) * layout::kThreadBlockStride;
    const std::uint32_t stack_limit = layout::kStacks + static_cast<std::uint32_t>(index) * layout::kStackSize;
    // Ids rise in steps of 4, so index 2 gets 0x108. The stack grows down from the top of its
    // region, which is where the next thread's region begins.
    GuestThread thread{index, kFirstThreadId + 4 * static_cast<std::uint32_t>(index), block,
                       stack_limit + layout::kStackSize, stack_limit, block + layout::kPageSize};
    write32(thread.teb + kTebExceptionList, kNoExceptionHandler);
    write32(thread.teb + kTebStackBase, thread.stack_top);
    write32(thread.teb + kTebStackLimit, thread.stack_limit);
    write32(thread.teb + kTebSelf, thread.teb);
    write32(thread.teb + kTebProcessId, kProcessId);
    write32(thread.teb + kTebThreadId, thread.id);
    // The TLS array lies inside the thread's own block, so each thread sees its own pointers
    // through FS.
    write32(thread.teb + kTebStaticTlsArray, thread.teb + kTebStaticTlsPointers);
    write32(thread.teb + kTebProcessBlock, layout::kProcessBlock);
    // Only the table entry is written here; FS changes when switch_to loads the selector.
    write_descriptor(kFirstThreadSlot + index, thread.teb, layout::kPageSize - 1, false, false);
    threads_.push_back(thread);
    return threads_.back();
}

void X86Machine::switch_to(int thread_index) {
    if (thread_index < 0 || thread_index >= static_cast<int>(threads_.size()))
        throw std::runtime_error("no emulated thread " + std::to_string(thread_index));
    current_ = thread_index;
    set_reg(UC_X86_REG_FS, selector(kFirstThreadSlot + thread_index));
}

}  // namespace redivu::emulated
