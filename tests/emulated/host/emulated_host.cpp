/*
 * Runs the exports of a 32-bit x86 DLL in the Unicorn emulator and reports what a caller could
 * observe. The constructor defines the import stubs, loads the module against them and announces
 * the process attach. call looks up a name and passes it to call_address, which sets a known CPU
 * state, runs until the return sentinel and then compares registers and stack. The heap, the
 * platform fakes and the guest's memory live on between calls, so call_address takes their counts
 * beforehand and reports only the difference.
 */
#include "tests/emulated/host/emulated_host.h"

#include <sstream>
#include <stdexcept>

#include "tests/emulated/host/guest_layout.h"
#include "tests/emulated/host/x87_extended.h"
#include "tests/support/x87_fields.h"

namespace redivu::emulated {
namespace {

// Values the callee-saved registers hold across a call; other registers get
// garbage so that nothing can depend on them.
constexpr std::uint32_t kEbxSentinel = 0x3B3B0001;
constexpr std::uint32_t kEsiSentinel = 0x51510002;
constexpr std::uint32_t kEdiSentinel = 0xD1D10003;
constexpr std::uint32_t kEbpSentinel = 0xB9B90004;
constexpr std::uint32_t kScratchRegisterGarbage = 0xC0FFEE99;
constexpr std::uint32_t kEflagsInterruptsOnly = 0x202;  // direction flag clear
constexpr std::uint16_t kX87StatusClear = 0;
// Each x87 register has a two-bit tag and 11 means empty, so all ones marks the eight registers as
// free.
constexpr std::uint16_t kX87AllEmpty = 0xFFFF;
constexpr unsigned kX87Registers = 8;
// Room left above the arguments at the top of a thread's stack.
constexpr std::uint32_t kStackHeadroom = 0x400;
constexpr std::uint32_t kStackAlignment = 16;
// Eight bytes is the size of a double. It is both the smallest access recorded and the alignment
// that is measured.
constexpr std::uint32_t kWideAccess = 8;

std::string hex(std::uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

}  // namespace

// The stubs, the heap and the counter refer to the machine. They are declared after it in the
// class, so they are destroyed before it.
EmulatedHost::EmulatedHost(const std::string &dll_path, HostOptions options)
    : image_(PeImage::from_file(dll_path)),
      machine_(std::make_unique<X86Machine>()),
      stubs_(std::make_unique<ImportStubs>(*machine_)),
      heap_(std::make_unique<GuestHeap>(*machine_)),
      counter_(std::make_unique<InstructionCounter>(*machine_, *stubs_)),
      scratch_next_(layout::kScratchBase),
      watch_stack_frames_(options.watch_stack_frames) {
    machine_->map(layout::kScratchBase, layout::kScratchSize, UC_PROT_READ | UC_PROT_WRITE);
    // Both sets of stubs must be defined before load_module resolves the imports, because a name
    // without a definition gets a stub that fails when called.
    platform_.install(*stubs_);
    install_runtime_stubs(*stubs_, *heap_);
    if (watch_stack_frames_) {
        // One hook covers the stacks of all threads. Unicorn treats the end address as inclusive,
        // hence the minus one.
        check_uc(uc_hook_add(machine_->engine(), &frame_hook_, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
                             reinterpret_cast<void *>(&EmulatedHost::on_stack_access), this, layout::kStacks,
                             layout::kStacks + layout::kStackSize * layout::kMaxThreads - 1),
                 "add stack hook");
    }
    const std::uint32_t base =
        options.base != 0 ? options.base : static_cast<std::uint32_t>(image_.preferred_base());
    module_ = load_module(*machine_, image_, base, *stubs_);
    // The machine created thread 0 before any module was loaded, so its TLS is set up here, before
    // announce runs the first library code.
    set_up_thread_tls(*machine_, module_, machine_->threads()[0]);
    process_attach_result_ = announce(kDllProcessAttach, 0);
}

EmulatedHost::~EmulatedHost() {
    // The body of a destructor runs before the members are destroyed, so the engine is still open
    // when the hook is removed.
    if (watch_stack_frames_) uc_hook_del(machine_->engine(), frame_hook_);
}

// Plays the part of the Windows loader: the TLS callbacks run first, then the entry point, each
// with the module base, the reason and a zero reserved argument. Only the entry point's EAX is
// returned. Any failure in a callback throws, and the entry point is then not run.
std::uint32_t EmulatedHost::announce(std::uint32_t reason, int thread) {
    CallSetup setup;
    setup.thread = thread;
    for (const std::uint32_t callback : module_.tls_callbacks) {
        call_address(callback, Arguments().word(module_.base).word(reason).word(0), setup);
    }
    return call_address(module_.entry_point, Arguments().word(module_.base).word(reason).word(0), setup)
        .eax;
}

std::pair<int, std::uint32_t> EmulatedHost::start_thread() {
    const GuestThread &thread = machine_->add_thread();
    set_up_thread_tls(*machine_, module_, thread);
    const int index = thread.index;
    return {index, announce(kDllThreadAttach, index)};
}

std::uint32_t EmulatedHost::export_address(const std::string &name) const {
    const auto found = module_.exports.find(name);
    if (found == module_.exports.end()) throw std::runtime_error("the library exports no " + name);
    return found->second;
}

CallOutcome EmulatedHost::call(const std::string &name, const Arguments &arguments,
                               const CallSetup &setup) {
    try {
        return call_address(export_address(name), arguments, setup);
    } catch (const std::runtime_error &error) {
        // Puts the export's name in front, so that a fault address in the message can be tied to
        // the call that caused it.
        throw std::runtime_error(name + ": " + error.what());
    }
}

// Hands out scratch memory from bottom to top and never takes it back, so addresses stay valid for
// the host's lifetime. Sizes are rounded up to 16: a 20-byte block advances the next address by
// 32.
std::uint32_t EmulatedHost::put_scratch(const void *bytes, std::uint32_t size) {
    // Comparing the size with the room left, instead of adding it to the address, keeps a huge
    // size from wrapping around.
    if (size > layout::kScratchBase + layout::kScratchSize - scratch_next_) throw std::runtime_error("scratch full");
    const std::uint32_t address = scratch_next_;
    machine_->write(address, bytes, size);
    scratch_next_ += (size + kStackAlignment - 1) & ~(kStackAlignment - 1);
    return address;
}

void EmulatedHost::on_stack_access(uc_engine *, uc_mem_type, std::uint64_t address, int size, std::int64_t,
                                   void *self) {
    auto &host = *static_cast<EmulatedHost *>(self);
    // frame_accesses_ is set only while call_address runs the engine with watching enabled.
    if (host.frame_accesses_ == nullptr || size < static_cast<int>(kWideAccess)) return;
    if (address >= host.watched_entry_esp_) return;  // the caller's area: return address and arguments
    // Stores the offset from an 8-byte boundary, so a double at an address ending in 0x14 is
    // recorded with 4, one at 0x18 with 0.
    host.frame_accesses_->push_back(
        {static_cast<std::uint32_t>(address) % kWideAccess, static_cast<std::uint32_t>(size)});
}

CallOutcome EmulatedHost::call_address(std::uint32_t address, const Arguments &arguments,
                                       const CallSetup &setup) {
    X86Machine &m = *machine_;
    // Comes first because it points FS at the thread's block and rejects an unknown index before
    // anything is written.
    m.switch_to(setup.thread);
    const GuestThread &thread = m.current_thread();
    const auto &words = arguments.words();
    const auto argument_bytes = static_cast<std::uint32_t>(4 * words.size());
    if (setup.entry_stack_offset % 4 != 0 || setup.entry_stack_offset >= kStackAlignment)
        throw std::runtime_error("entry stack offset must be 0, 4, 8 or 12");
    // The offset chooses ESP modulo 16 at entry. With a 16-aligned stack top T, two argument words
    // and offset 12, the rounding gives T-0x410 and ESP becomes T-0x414; the arguments then start
    // at T-0x410.
    const std::uint32_t entry_esp =
        ((thread.stack_top - kStackHeadroom - argument_bytes) & ~(kStackAlignment - 1)) - kStackAlignment +
        setup.entry_stack_offset;
    // The callee's return instruction pops this address into EIP, which is where uc_emu_start is
    // told to stop.
    m.write32(entry_esp, layout::kReturnSentinel);
    if (!words.empty()) m.write(entry_esp + 4, words.data(), argument_bytes);
    const std::uint32_t caller_esp = entry_esp + 4;  // after the caller pushed the arguments

    m.set_reg(UC_X86_REG_ESP, entry_esp);
    m.set_reg(UC_X86_REG_EBX, kEbxSentinel);
    m.set_reg(UC_X86_REG_ESI, kEsiSentinel);
    m.set_reg(UC_X86_REG_EDI, kEdiSentinel);
    m.set_reg(UC_X86_REG_EBP, kEbpSentinel);
    m.set_reg(UC_X86_REG_EAX, kScratchRegisterGarbage);
    m.set_reg(UC_X86_REG_ECX, kScratchRegisterGarbage);
    m.set_reg(UC_X86_REG_EDX, kScratchRegisterGarbage);
    m.set_reg(UC_X86_REG_EFLAGS, kEflagsInterruptsOnly);
    // The floating-point state is set anew for every call, so nothing an earlier call left in it
    // can affect this one.
    check_uc(uc_reg_write(m.engine(), UC_X86_REG_FPCW, &setup.x87_control), "write FPCW");
    check_uc(uc_reg_write(m.engine(), UC_X86_REG_FPSW, &kX87StatusClear), "write FPSW");
    check_uc(uc_reg_write(m.engine(), UC_X86_REG_FPTAG, &kX87AllEmpty), "write FPTAG");
    check_uc(uc_reg_write(m.engine(), UC_X86_REG_MXCSR, &setup.mxcsr), "write MXCSR");

    CallOutcome outcome;
    // The "before" values are read back from the engine rather than copied from the setup, so the
    // later comparison starts from what the CPU really held.
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_FPCW, &outcome.x87_control_before), "read FPCW");
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_FPSW, &outcome.x87_status_before), "read FPSW");
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_MXCSR, &outcome.mxcsr_before), "read MXCSR");
    const std::size_t platform_calls_before = platform_.calls.size();
    const std::uint64_t allocations_before = heap_->allocations();
    // A failure kept from an earlier call would otherwise be thrown as if this call had caused it.
    stubs_->clear_failure();
    counter_->restart();
    watched_entry_esp_ = entry_esp;
    frame_accesses_ = watch_stack_frames_ ? &outcome.wide_frame_accesses : nullptr;

    // The two zeros mean no time limit and no instruction limit from Unicorn; counter_ is what
    // ends a runaway loop.
    const uc_err status = uc_emu_start(m.engine(), address, layout::kReturnSentinel, 0, 0);
    // The pointer leads into the local outcome, so it is cleared before any of the throws below
    // can leave the function.
    frame_accesses_ = nullptr;
    const std::uint32_t eip = m.reg(UC_X86_REG_EIP);
    // The checks go from the most specific cause to the least. A failed stub also leaves EIP short
    // of the sentinel, and testing EIP first would lose the message that names the import.
    if (stubs_->failure()) throw std::runtime_error(*stubs_->failure());
    if (status != UC_ERR_OK)
        throw std::runtime_error(std::string("emulation fault at ") + hex(eip) + ": " + uc_strerror(status));
    if (counter_->limit_reached()) throw std::runtime_error("instruction limit reached at " + hex(eip));
    if (eip != layout::kReturnSentinel) throw std::runtime_error("stopped at " + hex(eip) + " before returning");

    outcome.eax = m.reg(UC_X86_REG_EAX);
    // Zero when the callee leaves the arguments to its caller, 8 when it removes two words itself.
    // The signed cast lets an ESP that ends too low show up as a negative number.
    outcome.bytes_removed = static_cast<std::int32_t>(m.reg(UC_X86_REG_ESP) - caller_esp);
    outcome.ebx_kept = m.reg(UC_X86_REG_EBX) == kEbxSentinel;
    outcome.esi_kept = m.reg(UC_X86_REG_ESI) == kEsiSentinel;
    outcome.edi_kept = m.reg(UC_X86_REG_EDI) == kEdiSentinel;
    outcome.ebp_kept = m.reg(UC_X86_REG_EBP) == kEbpSentinel;
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_FPCW, &outcome.x87_control_after), "read FPCW");
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_FPSW, &outcome.x87_status_after), "read FPSW");
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_FPTAG, &outcome.x87_tags_after), "read FPTAG");
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_MXCSR, &outcome.mxcsr_after), "read MXCSR");
    // TOP counts down modulo 8 on each push. Going from 0 to 7 gives (0 + 8 - 7) % 8 = 1, one
    // value left on the x87 stack.
    outcome.x87_depth_change = static_cast<int>(
        (x87::top_of(outcome.x87_status_before) + kX87Registers - x87::top_of(outcome.x87_status_after)) %
        kX87Registers);
    // ST0 holds a result only if the call pushed something; otherwise the st0 fields keep their
    // defaults.
    if (outcome.x87_depth_change > 0) {
        X87Register st0{};
        check_uc(uc_reg_read(m.engine(), UC_X86_REG_ST0, st0.data()), "read ST0");
        const X87Decoded decoded = decode_x87(st0);
        outcome.st0_exact = decoded.exact;
        outcome.st0_bits = decoded.double_bits;
    }
    outcome.instructions = counter_->count();
    outcome.allocations = heap_->allocations() - allocations_before;
    // Copies only the calls recorded since the snapshot, which leaves out those made during
    // process attach or by earlier exports.
    outcome.platform_calls.assign(platform_.calls.begin() + static_cast<std::ptrdiff_t>(platform_calls_before),
                                  platform_.calls.end());
    return outcome;
}

}  // namespace redivu::emulated
