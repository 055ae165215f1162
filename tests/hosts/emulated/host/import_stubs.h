// Imported functions, resolved by name to stubs in guest memory. A stub slot
// holds the machine's return instruction (on x86 one that removes the stub's
// argument bytes); a hook on the slot runs the stub's C++ handler first, which
// reads the arguments and sets the result as the machine's convention says. A stub may instead carry real guest code
// (for a runtime helper that calls back into the library). An import that has no stub still gets a slot: calling it
// stops the emulation and the call fails, naming the import.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/hosts/emulated/host/guest_machine.h"

namespace redivu::emulated {

class StubCall {
public:
    explicit StubCall(GuestMachine &machine) : machine_(machine) {}
    GuestMachine &machine() { return machine_; }
    // The index-th argument (0 is the first): a 32-bit stack word on x86, the
    // whole argument register on ARM64.
    std::uint64_t arg(int index) const { return machine_.stub_argument(index); }
    // A 32-bit result; on ARM64 the upper half of the register is left garbage.
    void set_result(std::uint32_t value) { machine_.set_stub_result(value); }
    // A pointer result: the whole register.
    void set_pointer_result(std::uint64_t value) { machine_.set_stub_pointer_result(value); }

private:
    GuestMachine &machine_;
};

using StubHandler = std::function<void(StubCall &)>;

class ImportStubs {
public:
    explicit ImportStubs(GuestMachine &machine);
    ~ImportStubs();
    ImportStubs(const ImportStubs &) = delete;
    ImportStubs &operator=(const ImportStubs &) = delete;

    // A stub that runs `handler` and returns removing `argument_bytes`
    // (the stack size of a standard-call function; 0 for C-call functions).
    void define(const std::string &name, std::uint16_t argument_bytes, StubHandler handler);
    // A stub made of guest machine code.
    void define_code(const std::string &name, std::vector<std::uint8_t> code);

    // The address an import slot gets; creates the failing stub when `name`
    // has no definition.
    std::uint64_t resolve(const std::string &dll, const std::string &name);

    bool contains(std::uint64_t address) const;
    // Set when a call reached a missing stub or a stub that gave up.
    const std::optional<std::string> &failure() const { return failure_; }
    void clear_failure() { failure_.reset(); }
    void fail(const std::string &message);

private:
    struct Definition {
        std::uint16_t argument_bytes;
        StubHandler handler;
        std::vector<std::uint8_t> code;
    };
    static void on_code(uc_engine *engine, std::uint64_t address, std::uint32_t size, void *self);
    std::uint64_t place(const Definition &definition);

    GuestMachine &machine_;
    uc_hook hook_{};
    std::map<std::string, Definition> definitions_;
    std::map<std::string, std::uint64_t> placed_;
    std::vector<StubHandler> handlers_by_slot_;
    std::optional<std::string> failure_;
};

}  // namespace redivu::emulated
