// A 32-bit x86 CPU in protected mode with flat code, data and stack segments
// and one FS segment per emulated thread pointing at that thread's TEB. In
// 32-bit mode FS can only be given a base through a descriptor, so switching
// threads rewrites the descriptor table and reloads FS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/hosts/emulated/host/guest_machine.h"

namespace redivu::emulated {

struct GuestThread {
    int index;
    std::uint32_t id;
    std::uint32_t teb;
    std::uint32_t stack_top;    // the first byte above the stack
    std::uint32_t stack_limit;  // the lowest byte of the stack
    std::uint32_t tls_block;    // this thread's copy of the module's static TLS data
};

class X86Machine : public GuestMachine {
public:
    // TEB offsets the loader and the runtime stubs use.
    static constexpr std::uint32_t kTebExceptionList = 0x00;
    static constexpr std::uint32_t kTebStackBase = 0x04;
    static constexpr std::uint32_t kTebStackLimit = 0x08;
    static constexpr std::uint32_t kTebSelf = 0x18;
    static constexpr std::uint32_t kTebProcessId = 0x20;
    static constexpr std::uint32_t kTebThreadId = 0x24;
    static constexpr std::uint32_t kTebStaticTlsArray = 0x2C;
    static constexpr std::uint32_t kTebProcessBlock = 0x30;
    static constexpr std::uint32_t kTebLastError = 0x34;
    static constexpr std::uint32_t kTebTlsSlots = 0xE10;
    static constexpr std::uint32_t kTlsSlotCount = 64;
    // The static TLS pointer array lives in the TEB page after the slots.
    static constexpr std::uint32_t kTebStaticTlsPointers = 0xF80;

    X86Machine();

    std::uint16_t pe_machine() const override;
    cs_arch disassembler_arch() const override { return CS_ARCH_X86; }
    cs_mode disassembler_mode() const override { return CS_MODE_32; }
    std::uint64_t program_counter() const override { return reg(UC_X86_REG_EIP); }
    // Stubs of the 32-bit conventions: arguments on the stack above the
    // return address, the result in EAX.
    std::uint64_t stub_argument(int index) const override;
    void set_stub_result(std::uint32_t value) override { set_reg(UC_X86_REG_EAX, value); }
    void set_stub_pointer_result(std::uint64_t value) override {
        set_reg(UC_X86_REG_EAX, static_cast<std::uint32_t>(value));
    }
    std::vector<std::uint8_t> stub_return(std::uint16_t argument_bytes) const override;

    std::uint32_t reg(int id) const;
    void set_reg(int id, std::uint32_t value);

    // Thread 0 exists from the start; add_thread gives a fresh TEB and stack.
    GuestThread &add_thread();
    const std::vector<GuestThread> &threads() const { return threads_; }
    const GuestThread &current_thread() const { return threads_[current_]; }
    void switch_to(int thread_index);

private:
    void load_flat_segments();
    void write_descriptor(int slot, std::uint32_t base, std::uint32_t limit, bool code, bool page_granular);

    std::vector<GuestThread> threads_;
    int current_ = 0;
};

}  // namespace redivu::emulated
