/*
 * Turns imported names into callable guest addresses. Definitions are kept by name, and resolve
 * gives a name its slot on first request and the same address afterwards. When the guest reaches a
 * slot, the code hook runs the C++ handler before the slot's own instructions return to the
 * caller. Failures are stored and stop the engine, for the host to pick up after the run.
 */
#include "tests/hosts/emulated/host/import_stubs.h"

#include <stdexcept>

#include "tests/hosts/emulated/host/guest_layout.h"

namespace redivu::emulated {
namespace {

// 0x10000 / 32 gives 2048 slots.
constexpr std::uint32_t kMaxSlots = layout::kStubRegionSize / layout::kStubSlotBytes;

}  // namespace

ImportStubs::ImportStubs(GuestMachine &machine) : machine_(machine) {
    machine_.map(layout::kStubBase, layout::kStubRegionSize, UC_PROT_READ | UC_PROT_EXEC);
    // The hook's end address is inclusive, hence the - 1. The engine keeps `this` as a raw
    // pointer, so the object must stay in place until the destructor removes the hook.
    check_uc(uc_hook_add(machine_.engine(), &hook_, UC_HOOK_CODE, reinterpret_cast<void *>(&ImportStubs::on_code), this,
                         layout::kStubBase, layout::kStubBase + layout::kStubRegionSize - 1),
             "add stub hook");
}

ImportStubs::~ImportStubs() { uc_hook_del(machine_.engine(), hook_); }

void ImportStubs::define(const std::string &name, std::uint16_t argument_bytes, StubHandler handler) {
    // Slots hold a copy of the handler, so redefining a name that is already resolved does not
    // change its stub.
    definitions_[name] = Definition{argument_bytes, std::move(handler), {}};
}

void ImportStubs::define_code(const std::string &name, std::vector<std::uint8_t> code) {
    if (code.size() > layout::kStubSlotBytes) throw std::runtime_error("stub code too long: " + name);
    definitions_[name] = Definition{0, nullptr, std::move(code)};
}

std::uint64_t ImportStubs::place(const Definition &definition) {
    const auto slot = static_cast<std::uint32_t>(handlers_by_slot_.size());
    if (slot >= kMaxSlots) throw std::runtime_error("too many import stubs");
    // Slot 3, for example, lies at 0x00700000 + 3 * 32 = 0x00700060.
    const std::uint64_t address = layout::kStubBase + slot * layout::kStubSlotBytes;
    std::vector<std::uint8_t> code = definition.code;
    if (code.empty()) code = machine_.stub_return(definition.argument_bytes);
    machine_.write(address, code.data(), code.size());
    handlers_by_slot_.push_back(definition.handler);
    return address;
}

std::uint64_t ImportStubs::resolve(const std::string &dll, const std::string &name) {
    // Named imports are keyed without the DLL, so the same name from two DLLs shares one stub;
    // nameless imports share one per DLL.
    const std::string key = name.empty() ? dll + "!<ordinal>" : name;
    if (const auto found = placed_.find(key); found != placed_.end()) return found->second;
    std::uint64_t address;
    if (const auto definition = definitions_.find(key); definition != definitions_.end()) {
        address = place(definition->second);
    } else {
        const std::string missing = dll + "!" + key;
        address = place(
            Definition{0, [this, missing](StubCall &) { fail("call to an import without a stub: " + missing); }, {}});
    }
    placed_[key] = address;
    return address;
}

bool ImportStubs::contains(std::uint64_t address) const {
    return address >= layout::kStubBase && address < layout::kStubBase + layout::kStubRegionSize;
}

void ImportStubs::fail(const std::string &message) {
    // Keeps the first message, which is nearest the cause.
    if (!failure_) failure_ = message;
    uc_emu_stop(machine_.engine());
}

void ImportStubs::on_code(uc_engine *, std::uint64_t address, std::uint32_t, void *self) {
    auto &stubs = *static_cast<ImportStubs *>(self);
    const std::uint64_t offset = address - layout::kStubBase;
    if (offset % layout::kStubSlotBytes != 0) return;  // inside a code stub
    const std::uint64_t slot = offset / layout::kStubSlotBytes;
    // Code stubs have an empty handler and simply run their guest instructions.
    if (slot >= stubs.handlers_by_slot_.size() || !stubs.handlers_by_slot_[slot]) return;
    StubCall call(stubs.machine_);
    // An exception must not unwind through Unicorn's C frames, so it becomes a recorded failure.
    try {
        stubs.handlers_by_slot_[slot](call);
    } catch (const std::exception &error) {
        stubs.fail(std::string("import stub failed: ") + error.what());
    }
}

}  // namespace redivu::emulated
