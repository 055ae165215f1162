/*
 * Tallies executed guest instructions through a Unicorn block hook and a Capstone handle, both
 * held for the counter's lifetime. Restarting clears the tally and the limit flag but keeps the
 * cached block sizes, which stay right only while the code at an address does not change.
 */
#include "tests/hosts/emulated/host/instruction_counter.h"

#include <stdexcept>
#include <vector>

namespace redivu::emulated {

InstructionCounter::InstructionCounter(GuestMachine &machine, const ImportStubs &stubs)
    : machine_(machine), stubs_(stubs) {
    if (cs_open(machine.disassembler_arch(), machine.disassembler_mode(), &disassembler_) != CS_ERR_OK)
        throw std::runtime_error("cs_open failed");
    // The hook keeps this object's address as its user data, so the counter must not move while
    // hooked. A range whose begin (1) is above its end (0) makes Unicorn report blocks at every
    // address.
    check_uc(uc_hook_add(machine_.engine(), &hook_, UC_HOOK_BLOCK,
                         reinterpret_cast<void *>(&InstructionCounter::on_block), this, 1, 0),
             "add block hook");
}

InstructionCounter::~InstructionCounter() {
    // The hook is removed through the engine, so the machine must outlive the counter.
    uc_hook_del(machine_.engine(), hook_);
    cs_close(&disassembler_);
}

void InstructionCounter::restart(std::uint64_t limit) {
    count_ = 0;
    limit_ = limit;
    limit_reached_ = false;
}

std::uint64_t InstructionCounter::instructions_in(std::uint64_t address, std::uint32_t size) {
    // The size is part of the key because blocks of different lengths can start at one address.
    const std::pair key{address, size};
    if (const auto found = block_sizes_.find(key); found != block_sizes_.end()) return found->second;
    std::vector<std::uint8_t> bytes(size);
    machine_.read(address, bytes.data(), size);
    cs_insn *instructions = nullptr;
    const std::size_t count = cs_disasm(disassembler_, bytes.data(), size, address, 0, &instructions);
    if (instructions != nullptr) cs_free(instructions, count);
    block_sizes_[key] = count;
    return count;
}

void InstructionCounter::on_block(uc_engine *engine, std::uint64_t address, std::uint32_t size, void *self) {
    auto &counter = *static_cast<InstructionCounter *>(self);
    if (counter.stubs_.contains(address)) return;
    counter.count_ += counter.instructions_in(address, size);
    // A count equal to the limit still passes. The test is made once per block, so the final count
    // can exceed the limit by part of a block.
    if (counter.count_ > counter.limit_) {
        counter.limit_reached_ = true;
        uc_emu_stop(engine);
    }
}

}  // namespace redivu::emulated
