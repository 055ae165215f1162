// Imported functions, resolved by name to stubs in guest memory. A stub slot
// holds a return instruction that removes the stub's argument bytes; a hook on
// the slot runs the stub's C++ handler first, which reads the arguments from
// the guest stack and sets EAX. A stub may instead carry real guest code (for
// a runtime helper that calls back into the library). An import that has no
// stub still gets a slot: calling it stops the emulation and the call fails,
// naming the import.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/emulated/host/x86_machine.h"

namespace redivu::emulated {

class StubCall {
public:
    explicit StubCall(X86Machine &machine) : machine_(machine) {}
    X86Machine &machine() { return machine_; }
    // The index-th 32-bit argument word (0 is the first argument).
    std::uint32_t arg(int index) const;
    void set_result(std::uint32_t eax);

private:
    X86Machine &machine_;
};

using StubHandler = std::function<void(StubCall &)>;

class ImportStubs {
public:
    explicit ImportStubs(X86Machine &machine);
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
    std::uint32_t resolve(const std::string &dll, const std::string &name);

    bool contains(std::uint32_t address) const;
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
    std::uint32_t place(const Definition &definition);

    X86Machine &machine_;
    uc_hook hook_{};
    std::map<std::string, Definition> definitions_;
    std::map<std::string, std::uint32_t> placed_;
    std::vector<StubHandler> handlers_by_slot_;
    std::optional<std::string> failure_;
};

}  // namespace redivu::emulated
