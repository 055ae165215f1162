// Counts the guest instructions executed, one hook per basic block: the first
// time a block is met its instructions are counted by disassembling it, and
// later runs add the cached count. Stub code is not counted (it stands for
// the system, not the library). Past a limit the emulation is stopped so that
// a runaway loop fails instead of hanging.
#pragma once

#include <capstone/capstone.h>

#include <cstdint>
#include <map>
#include <utility>

#include "tests/hosts/emulated/host/guest_machine.h"
#include "tests/hosts/emulated/host/import_stubs.h"

namespace redivu::emulated {

class InstructionCounter {
public:
    static constexpr std::uint64_t kDefaultLimit = 10'000'000;

    InstructionCounter(GuestMachine &machine, const ImportStubs &stubs);
    ~InstructionCounter();
    InstructionCounter(const InstructionCounter &) = delete;
    InstructionCounter &operator=(const InstructionCounter &) = delete;

    void restart(std::uint64_t limit = kDefaultLimit);
    std::uint64_t count() const { return count_; }
    bool limit_reached() const { return limit_reached_; }

private:
    static void on_block(uc_engine *engine, std::uint64_t address, std::uint32_t size, void *self);
    std::uint64_t instructions_in(std::uint64_t address, std::uint32_t size);

    GuestMachine &machine_;
    const ImportStubs &stubs_;
    csh disassembler_{};
    uc_hook hook_{};
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::uint64_t> block_sizes_;
    std::uint64_t count_ = 0;
    std::uint64_t limit_ = kDefaultLimit;
    bool limit_reached_ = false;
};

}  // namespace redivu::emulated
