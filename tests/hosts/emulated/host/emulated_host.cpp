/*
 * Loads one library into an emulated CPU and runs its functions as a host would, recording how
 * each call keeps to the calling convention. Construction picks the machine, defines the import
 * stubs, loads the module against them and runs its start-up code, so exports can be called as
 * soon as the object exists. Each call then fills registers with sentinels or garbage, places the
 * arguments, runs until the return sentinel address and compares what is left. Stub failures,
 * faults and the instruction limit become exceptions. The stub table, counter, heap and list of
 * platform calls are shared, so each call clears them or measures from its own starting point.
 */
#include "tests/hosts/emulated/host/emulated_host.h"

#include <sstream>
#include <stdexcept>

#include "tests/hosts/emulated/host/argument_registers.h"
#include "tests/hosts/emulated/host/guest_layout.h"
#include "tests/hosts/emulated/host/x87_extended.h"
#include "tests/support/floating_point/x87_fields.h"

namespace redivu::emulated {
namespace {

// Values the callee-saved registers hold across a call; other registers get
// garbage so that nothing can depend on them.
constexpr std::uint32_t kEbxSentinel = 0x3B3B0001;
constexpr std::uint32_t kEsiSentinel = 0x51510002;
constexpr std::uint32_t kEdiSentinel = 0xD1D10003;
constexpr std::uint32_t kEbpSentinel = 0xB9B90004;
constexpr std::uint32_t kScratchRegisterGarbage = 0xC0FFEE99;
// Bit 1 always reads as set on x86 and bit 9 enables interrupts, which makes 0x202.
constexpr std::uint32_t kEflagsInterruptsOnly = 0x202;  // direction flag clear
constexpr std::uint16_t kX87StatusClear = 0;
constexpr std::uint16_t kX87AllEmpty = 0xFFFF;
constexpr unsigned kX87Registers = 8;
// Room left above the arguments at the top of a thread's stack.
constexpr std::uint32_t kStackHeadroom = 0x400;
constexpr std::uint32_t kStackAlignment = 16;
constexpr std::uint32_t kWideAccess = 8;

std::string hex(std::uint64_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// Any machine type other than ARM64 and AMD64 falls through to the 32-bit x86 machine.
std::unique_ptr<GuestMachine> machine_for(const PeImage &image) {
    if (image.machine() == PeImage::kMachineArm64) return std::make_unique<Arm64Machine>();
    if (image.machine() == PeImage::kMachineAmd64) return std::make_unique<X64Machine>();
    return std::make_unique<X86Machine>();
}

}  // namespace

EmulatedHost::EmulatedHost(const std::string &library_path, HostOptions options)
    : scratch_next_(layout::kScratchBase), watch_stack_frames_(options.watch_stack_frames) {
    if (macho::MachOImage::is_macho_file(library_path)) {
        load_mac_library(library_path, options);
    } else {
        load_pe(library_path, options);
    }
}

void EmulatedHost::load_pe(const std::string &path, const HostOptions &options) {
    image_ = PeImage::from_file(path);
    if (image_->machine() == PeImage::kMachineArm64) machine_kind_ = MachineKind::arm64;
    if (image_->machine() == PeImage::kMachineAmd64) machine_kind_ = MachineKind::x64;
    machine_ = machine_for(*image_);
    // Order matters: the stubs, heap and counter are built on the machine, and the counter also on
    // the stubs, so each must exist before a later line uses it.
    stubs_ = std::make_unique<ImportStubs>(*machine_);
    heap_ = std::make_unique<GuestHeap>(*machine_);
    counter_ = std::make_unique<InstructionCounter>(*machine_, *stubs_);
    machine_->map(layout::kScratchBase, layout::kScratchSize, UC_PROT_READ | UC_PROT_WRITE);
    platform_.install(*stubs_);
    // 64-bit DLLs get the memory functions but no thread-local set-up, and return here; everything
    // below is for x86.
    if (is_arm64() || is_x64()) {
        install_memory_stubs(*stubs_);
        const std::uint64_t base = options.base != 0 ? options.base : image_->preferred_base();
        module_ = load_module(*machine_, *image_, base, *stubs_);
        process_attach_result_ = announce(kDllProcessAttach, 0);
        return;
    }
    install_runtime_stubs(*stubs_, *heap_);
    if (watch_stack_frames_) {
        // Unicorn's range includes its end address, hence the minus one. It spans the stacks of
        // all possible threads, so a call on a later thread is watched without a new hook.
        check_uc(uc_hook_add(machine_->engine(), &frame_hook_, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
                             reinterpret_cast<void *>(&EmulatedHost::on_stack_access), this, layout::kStacks,
                             layout::kStacks + layout::kStackSize * layout::kMaxThreads - 1),
                 "add stack hook");
    }
    const std::uint64_t base = options.base != 0 ? options.base : image_->preferred_base();
    module_ = load_module(*machine_, *image_, base, *stubs_);
    // The first thread's TLS has to be ready before the attach, because the TLS callbacks and the
    // entry point run on that thread.
    set_up_thread_tls(machine(), module_, machine().threads()[0]);
    process_attach_result_ = announce(kDllProcessAttach, 0);
}

// The slice chosen in the options decides the CPU. The ARM64 one runs on the newer processor
// model, the other on an x64 machine with the System V convention.
void EmulatedHost::load_mac_library(const std::string &path, const HostOptions &options) {
    if (options.watch_stack_frames) throw std::runtime_error("stack frames are watched for 32-bit DLLs only");
    macho_ = macho::MachOImage::from_file(path, options.macho_slice);
    if (options.macho_slice == macho::Cpu::arm64) {
        machine_kind_ = MachineKind::arm64;
        machine_ = std::make_unique<Arm64Machine>(Arm64Machine::Processor::apple_silicon);
    } else {
        machine_kind_ = MachineKind::x64;
        machine_ = std::make_unique<X64Machine>(X64Convention::system_v);
    }
    stubs_ = std::make_unique<ImportStubs>(*machine_);
    heap_ = std::make_unique<GuestHeap>(*machine_);
    counter_ = std::make_unique<InstructionCounter>(*machine_, *stubs_);
    machine_->map(layout::kScratchBase, layout::kScratchSize, UC_PROT_READ | UC_PROT_WRITE);
    darwin_.missing_frameworks = options.missing_frameworks;
    darwin_.install(*machine_, *stubs_, platform_);
    const std::uint64_t base = options.base != 0 ? options.base : kMacDefaultBase;
    // install has filled the data symbols by now; loading earlier would leave the stack guard
    // without an address.
    macho_module_ = load_macho(*machine_, *macho_, base, *stubs_, darwin_.data_symbols());
    // The common module record is filled in too, so export_address serves both kinds of library.
    module_.base = base;
    module_.entry_point = 0;
    module_.exports = macho_module_.exports;
    run_initialisers();
    // There is no entry point whose result could be reported; an initialiser that fails throws
    // before this line.
    process_attach_result_ = 1;
}

void EmulatedHost::run_initialisers() {
    // dyld passes argc, argv, envp, apple and the program's variables; the
    // library's initialisers get an empty process's: zeros.
    const RegisterArguments none = RegisterArguments().pointer(0).pointer(0).pointer(0).pointer(0).pointer(0);
    // Initialisers run in list order, each as an ordinary call with full register set-up, so a
    // fault in one surfaces as an exception from the constructor.
    for (const std::uint64_t initialiser : macho_module_.initialisers) {
        if (is_arm64()) {
            call_arm64_address(initialiser, none);
        } else {
            call_system_v_address(initialiser, none);
        }
    }
}

const PeImage &EmulatedHost::image() const {
    if (!image_) throw std::runtime_error("the PE image asked of a host running a Mac library");
    return *image_;
}

const macho::MachOImage &EmulatedHost::macho_image() const {
    if (!macho_) throw std::runtime_error("the Mac library asked of a host running a DLL");
    return *macho_;
}

const LoadedMachO &EmulatedHost::macho_module() const {
    // Called for its check alone: on a DLL host it throws, so an empty record is never handed out.
    macho_image();
    return macho_module_;
}

EmulatedHost::~EmulatedHost() {
    if (watch_stack_frames_) uc_hook_del(machine_->engine(), frame_hook_);
}

X86Machine &EmulatedHost::machine() {
    if (machine_kind_ != MachineKind::x86)
        throw std::runtime_error("the x86 machine asked of a host running a 64-bit DLL");
    return static_cast<X86Machine &>(*machine_);
}

X64Machine &EmulatedHost::x64() {
    if (!is_x64()) throw std::runtime_error("the x64 machine asked of a host running another DLL");
    return static_cast<X64Machine &>(*machine_);
}

Arm64Machine &EmulatedHost::arm64() {
    if (!is_arm64()) throw std::runtime_error("the ARM64 machine asked of a host running an x86 DLL");
    return static_cast<Arm64Machine &>(*machine_);
}

std::uint32_t EmulatedHost::process_detach() { return announce(kDllProcessDetach, 0); }

// Delivers a DllMain-style notice with the arguments base, reason and zero, and gives back the low
// 32 bits of the entry point's result. The thread counts only for x86; the 64-bit paths ignore it.
std::uint32_t EmulatedHost::announce(std::uint32_t reason, int thread) {
    if (is_arm64()) {
        const Arm64Outcome outcome = call_arm64_address(
            module_.entry_point,
            RegisterArguments().pointer(module_.base).i32(static_cast<std::int32_t>(reason)).pointer(0));
        return static_cast<std::uint32_t>(outcome.x0);
    }
    if (is_x64()) {
        const X64Outcome outcome = call_x64_address(
            module_.entry_point,
            RegisterArguments().pointer(module_.base).i32(static_cast<std::int32_t>(reason)).pointer(0));
        return static_cast<std::uint32_t>(outcome.rax);
    }
    CallSetup setup;
    setup.thread = thread;
    // As the Windows loader does, TLS callbacks get the notice before the entry point; their own
    // results are dropped.
    for (const std::uint32_t callback : module_.tls_callbacks) {
        call_address(callback, Arguments().word(static_cast<std::uint32_t>(module_.base)).word(reason).word(0), setup);
    }
    return call_address(module_.entry_point,
                        Arguments().word(static_cast<std::uint32_t>(module_.base)).word(reason).word(0), setup)
        .eax;
}

// The new thread needs its TLS block before the attach notice runs on it. The returned index goes
// into CallSetup::thread for later calls, and the second value is the entry point's answer.
std::pair<int, std::uint32_t> EmulatedHost::start_thread() {
    const GuestThread &thread = machine().add_thread();
    set_up_thread_tls(machine(), module_, thread);
    const int index = thread.index;
    return {index, announce(kDllThreadAttach, index)};
}

std::uint64_t EmulatedHost::export_address(const std::string &name) const {
    const auto found = module_.exports.find(name);
    if (found == module_.exports.end()) throw std::runtime_error("the library exports no " + name);
    return found->second;
}

CallOutcome EmulatedHost::call(const std::string &name, const Arguments &arguments, const CallSetup &setup) {
    return call_by_name(name, [&](std::uint64_t address) { return call_address(address, arguments, setup); });
}

std::uint32_t EmulatedHost::put_scratch(const void *bytes, std::uint32_t size) {
    // Compared with the space left rather than by adding the size to the address, which could wrap
    // around 32 bits.
    if (size > layout::kScratchBase + layout::kScratchSize - scratch_next_) throw std::runtime_error("scratch full");
    const std::uint32_t address = scratch_next_;
    machine_->write(address, bytes, size);
    // Rounded up so that the next block starts aligned: 5 bytes advance by 16, 17 bytes by 32.
    scratch_next_ += (size + kStackAlignment - 1) & ~(kStackAlignment - 1);
    return address;
}

// Unicorn calls this for accesses in the stack area, but it records only while call_address has a
// list in place. An 8-byte write at an address ending in 4 is stored as {4, 8}, which shows that
// the slot was not aligned to 8.
void EmulatedHost::on_stack_access(uc_engine *, uc_mem_type, std::uint64_t address, int size, std::int64_t,
                                   void *self) {
    auto &host = *static_cast<EmulatedHost *>(self);
    if (host.frame_accesses_ == nullptr || size < static_cast<int>(kWideAccess)) return;
    if (address >= host.watched_entry_esp_) return;  // the caller's area: return address and arguments
    host.frame_accesses_->push_back(
        {static_cast<std::uint32_t>(address) % kWideAccess, static_cast<std::uint32_t>(size)});
}

CallOutcome EmulatedHost::call_address(std::uint64_t address, const Arguments &arguments, const CallSetup &setup) {
    X86Machine &m = machine();
    m.switch_to(setup.thread);
    const GuestThread &thread = m.current_thread();
    const auto &words = arguments.words();
    const auto argument_bytes = static_cast<std::uint32_t>(4 * words.size());
    if (setup.entry_stack_offset % 4 != 0 || setup.entry_stack_offset >= kStackAlignment)
        throw std::runtime_error("entry stack offset must be 0, 4, 8 or 12");
    // The mask makes the base a multiple of 16, so the offset alone sets ESP modulo 16. With a
    // 16-byte aligned top T, 8 argument bytes and offset 12, T - 0x408 rounds to T - 0x410 and ESP
    // becomes T - 0x414: the arguments start at T - 0x410 and end at T - 0x408, below the
    // headroom.
    const std::uint32_t entry_esp = ((thread.stack_top - kStackHeadroom - argument_bytes) & ~(kStackAlignment - 1)) -
                                    kStackAlignment + setup.entry_stack_offset;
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
    check_uc(uc_reg_write(m.engine(), UC_X86_REG_FPCW, &setup.x87_control), "write FPCW");
    check_uc(uc_reg_write(m.engine(), UC_X86_REG_FPSW, &kX87StatusClear), "write FPSW");
    check_uc(uc_reg_write(m.engine(), UC_X86_REG_FPTAG, &kX87AllEmpty), "write FPTAG");
    check_uc(uc_reg_write(m.engine(), UC_X86_REG_MXCSR, &setup.mxcsr), "write MXCSR");

    CallOutcome outcome;
    // Read back rather than copied from the setup, so the before and after values both come from
    // the emulated registers.
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_FPCW, &outcome.x87_control_before), "read FPCW");
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_FPSW, &outcome.x87_status_before), "read FPSW");
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_MXCSR, &outcome.mxcsr_before), "read MXCSR");
    const std::size_t platform_calls_before = platform_.calls.size();
    const std::uint64_t allocations_before = heap_->allocations();
    // Left over from an earlier call, a failure or count would be blamed on this one.
    stubs_->clear_failure();
    counter_->restart();
    watched_entry_esp_ = entry_esp;
    frame_accesses_ = watch_stack_frames_ ? &outcome.wide_frame_accesses : nullptr;

    // The two zeros mean no time or instruction limit in Unicorn; the counter supplies the limit
    // instead.
    const uc_err status = uc_emu_start(m.engine(), address, layout::kReturnSentinel, 0, 0);
    // The list lives in the local outcome, so the hook must lose it before any of the checks below
    // can throw.
    frame_accesses_ = nullptr;
    const std::uint32_t eip = m.reg(UC_X86_REG_EIP);
    // A stub's own message is reported first, since it says more than the fault or odd stop
    // address that may come with it.
    if (stubs_->failure()) throw std::runtime_error(*stubs_->failure());
    if (status != UC_ERR_OK)
        throw std::runtime_error(std::string("emulation fault at ") + hex(eip) + ": " + uc_strerror(status));
    if (counter_->limit_reached()) throw std::runtime_error("instruction limit reached at " + hex(eip));
    if (eip != layout::kReturnSentinel) throw std::runtime_error("stopped at " + hex(eip) + " before returning");

    outcome.eax = m.reg(UC_X86_REG_EAX);
    // Zero when the caller cleans up, and 8 when the callee pops two argument words, because ESP
    // then ends 8 above caller_esp.
    outcome.bytes_removed = static_cast<std::int32_t>(m.reg(UC_X86_REG_ESP) - caller_esp);
    outcome.ebx_kept = m.reg(UC_X86_REG_EBX) == kEbxSentinel;
    outcome.esi_kept = m.reg(UC_X86_REG_ESI) == kEsiSentinel;
    outcome.edi_kept = m.reg(UC_X86_REG_EDI) == kEdiSentinel;
    outcome.ebp_kept = m.reg(UC_X86_REG_EBP) == kEbpSentinel;
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_FPCW, &outcome.x87_control_after), "read FPCW");
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_FPSW, &outcome.x87_status_after), "read FPSW");
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_FPTAG, &outcome.x87_tags_after), "read FPTAG");
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_MXCSR, &outcome.mxcsr_after), "read MXCSR");
    // A push lowers TOP by one modulo 8: from 0, one value left behind gives TOP 7 and (0 + 8 - 7)
    // % 8 = 1, while a balanced stack gives 8 % 8 = 0.
    outcome.x87_depth_change = static_cast<int>(
        (x87::top_of(outcome.x87_status_before) + kX87Registers - x87::top_of(outcome.x87_status_after)) %
        kX87Registers);
    // ST0 is read only if something was left there; otherwise the outcome keeps its zero bits and
    // st0_exact stays false.
    if (outcome.x87_depth_change > 0) {
        X87Register st0{};
        check_uc(uc_reg_read(m.engine(), UC_X86_REG_ST0, st0.data()), "read ST0");
        const X87Decoded decoded = decode_x87(st0);
        outcome.st0_exact = decoded.exact;
        outcome.st0_bits = decoded.double_bits;
    }
    outcome.instructions = counter_->count();
    outcome.allocations = heap_->allocations() - allocations_before;
    // The platform list keeps the entries of earlier calls, so only those added since the start of
    // this one are copied.
    outcome.platform_calls.assign(platform_.calls.begin() + static_cast<std::ptrdiff_t>(platform_calls_before),
                                  platform_.calls.end());
    return outcome;
}

// The 64-bit calls share this run step. The caller must have put the sentinel where the callee
// returns to, the link register on ARM64 or the top of the stack on x64, or the run does not end
// there.
EmulatedHost::RunRecord EmulatedHost::run_to_return(uc_engine *engine, std::uint64_t address, int pc_register) {
    const std::size_t platform_calls_before = platform_.calls.size();
    stubs_->clear_failure();
    counter_->restart();
    const uc_err status = uc_emu_start(engine, address, layout::kReturnSentinel, 0, 0);
    std::uint64_t pc = 0;
    check_uc(uc_reg_read(engine, pc_register, &pc), "read the program counter");
    if (stubs_->failure()) throw std::runtime_error(*stubs_->failure());
    if (status != UC_ERR_OK)
        throw std::runtime_error(std::string("emulation fault at ") + hex(pc) + ": " + uc_strerror(status));
    if (counter_->limit_reached()) throw std::runtime_error("instruction limit reached at " + hex(pc));
    if (pc != layout::kReturnSentinel) throw std::runtime_error("stopped at " + hex(pc) + " before returning");
    RunRecord run;
    run.instructions = counter_->count();
    run.platform_calls.assign(platform_.calls.begin() + static_cast<std::ptrdiff_t>(platform_calls_before),
                              platform_.calls.end());
    return run;
}

}  // namespace redivu::emulated

namespace redivu::emulated {
namespace {

// Values the preserved registers hold across an ARM64 call; the others get
// garbage, and an int32 argument garbage in the upper half of its register.
constexpr std::uint64_t kPreservedSentinel = 0x5A5A000000000000;
constexpr std::uint64_t kFloatPreservedSentinel = 0x7FF4D8D8D8D80000;  // a signalling NaN pattern
constexpr std::uint64_t kArm64ScratchGarbage = 0xC0FFEE99C0FFEE99;
constexpr std::size_t kArgumentRegisters = 8;
constexpr int kFirstPreservedX = 19;
constexpr int kLastPreservedX = 28;
constexpr int kFirstPreservedD = 8;
constexpr int kLastPreservedD = 15;
constexpr std::uint64_t kArm64StackHeadroom = 0x400;

struct PreservedRegister {
    std::string name;
    int id;
    std::uint64_t value;
};

// Gives each register its own value, so a callee that swaps two is caught: x19 holds
// 0x5A5A000000000013 and x20's ends in 14. Writing this list is also what points x18 at the thread
// block and sets sp.
std::vector<PreservedRegister> preserved_registers(const Arm64Machine &m, std::uint64_t entry_sp) {
    std::vector<PreservedRegister> registers;
    registers.push_back({"x18", UC_ARM64_REG_X18, m.thread_block()});
    for (int i = kFirstPreservedX; i <= kLastPreservedX; ++i)
        registers.push_back(
            {"x" + std::to_string(i), Arm64Machine::x(i), kPreservedSentinel | static_cast<std::uint64_t>(i)});
    registers.push_back({"fp", UC_ARM64_REG_FP, kPreservedSentinel | 29});
    registers.push_back({"sp", UC_ARM64_REG_SP, entry_sp});
    for (int i = kFirstPreservedD; i <= kLastPreservedD; ++i)
        registers.push_back(
            {"d" + std::to_string(i), Arm64Machine::d(i), kFloatPreservedSentinel | static_cast<std::uint64_t>(i)});
    return registers;
}

}  // namespace

Arm64Outcome EmulatedHost::call_arm64(const std::string &name, const RegisterArguments &arguments,
                                      const Arm64Setup &setup) {
    return call_by_name(name, [&](std::uint64_t address) { return call_arm64_address(address, arguments, setup); });
}

Arm64Outcome EmulatedHost::call_arm64_address(std::uint64_t address, const RegisterArguments &arguments,
                                              const Arm64Setup &setup) {
    Arm64Machine &m = arm64();
    const std::uint64_t entry_sp = (m.stack_top() - kArm64StackHeadroom) & ~std::uint64_t{15};
    // Garbage goes in first, over d8 to d15 as well; the sentinels then replace it there, and the
    // arguments after that in x0 to x7 and d0 to d7. Another order would wipe them.
    for (int i = 0; i <= 17; ++i) m.set_reg(Arm64Machine::x(i), kArm64ScratchGarbage);
    for (int i = 0; i <= 31; ++i) m.set_reg(Arm64Machine::d(i), kArm64ScratchGarbage);
    const std::vector<PreservedRegister> preserved = preserved_registers(m, entry_sp);
    for (const PreservedRegister &r : preserved) m.set_reg(r.id, r.value);
    m.set_reg(UC_ARM64_REG_LR, layout::kReturnSentinel);
    place_by_kind(
        arguments, kArgumentRegisters, kArgumentRegisters,
        [&](std::size_t n, std::uint64_t value) { m.set_reg(Arm64Machine::x(static_cast<int>(n)), value); },
        [&](std::size_t n, std::uint64_t bits) { m.set_reg(Arm64Machine::d(static_cast<int>(n)), bits); });
    m.set_reg(UC_ARM64_REG_FPCR, setup.fpcr);
    m.set_reg(UC_ARM64_REG_FPSR, 0);

    Arm64Outcome outcome;
    outcome.fpcr_before = m.reg(UC_ARM64_REG_FPCR);
    RunRecord run = run_to_return(m.engine(), address, UC_ARM64_REG_PC);

    outcome.x0 = m.reg(UC_ARM64_REG_X0);
    outcome.d0_bits = m.reg(Arm64Machine::d(0));
    // sp is in the list too, so a callee that returns with an unbalanced stack is reported by
    // name.
    for (const PreservedRegister &r : preserved) {
        if (m.reg(r.id) != r.value) outcome.registers_changed.push_back(r.name);
    }
    outcome.fpcr_after = m.reg(UC_ARM64_REG_FPCR);
    outcome.fpsr_after = m.reg(UC_ARM64_REG_FPSR);
    outcome.instructions = run.instructions;
    outcome.platform_calls = std::move(run.platform_calls);
    return outcome;
}

namespace {

struct X64Preserved {
    std::string name;
    int id;  // a general register, or -1 - n for the low half of xmm n
    std::uint64_t value;
};

constexpr std::uint64_t kX64PreservedSentinel = 0x5A5A000000000000;
constexpr std::uint64_t kX64ScratchGarbage = 0xC0FFEE99C0FFEE99;
constexpr std::uint64_t kX64ShadowSpace = 32;
constexpr std::uint64_t kX64StackHeadroom = 0x400;

// The two kinds of id cannot collide: xmm6 is stored as -7, and -1 - (-7) gives 6 back, while
// register ids are not negative.
std::uint64_t read_preserved(X64Machine &m, const X64Preserved &r) {
    return r.id >= 0 ? m.reg(r.id) : m.xmm_low(-1 - r.id);
}

}  // namespace

X64Outcome EmulatedHost::call_x64(const std::string &name, const RegisterArguments &arguments, const X64Setup &setup) {
    return call_by_name(name, [&](std::uint64_t address) { return call_x64_address(address, arguments, setup); });
}

X64Outcome EmulatedHost::call_x64_address(std::uint64_t address, const RegisterArguments &arguments,
                                          const X64Setup &setup) {
    X64Machine &m = x64();
    // is_x64 also holds for a Mac library's x64 slice, whose functions expect other registers, so
    // the convention is checked apart.
    if (m.convention() != X64Convention::windows)
        throw std::runtime_error("a Windows x64 call into a Mac library; use call_system_v");
    // At entry rsp + 8 is 16-byte aligned: the return address on top, the
    // shadow space of the four register arguments above it.
    const std::uint64_t entry_rsp = ((m.stack_top() - kX64StackHeadroom) & ~std::uint64_t{15}) - 8;
    m.write64(entry_rsp, layout::kReturnSentinel);
    for (const int id :
         {UC_X86_REG_RAX, UC_X86_REG_RCX, UC_X86_REG_RDX, UC_X86_REG_R8, UC_X86_REG_R9, UC_X86_REG_R10, UC_X86_REG_R11})
        m.set_reg(id, kX64ScratchGarbage);
    for (int i = 0; i < 16; ++i) m.set_xmm_low(i, kX64ScratchGarbage);
    std::vector<X64Preserved> preserved;
    const std::pair<const char *, int> general[] = {
        {"rbx", UC_X86_REG_RBX}, {"rbp", UC_X86_REG_RBP}, {"rdi", UC_X86_REG_RDI}, {"rsi", UC_X86_REG_RSI},
        {"r12", UC_X86_REG_R12}, {"r13", UC_X86_REG_R13}, {"r14", UC_X86_REG_R14}, {"r15", UC_X86_REG_R15}};
    // Tags run on from the general registers into the xmm ones: rbx gets 1, r15 8, xmm6 9 and
    // xmm15 18.
    std::uint64_t tag = 1;
    for (const auto &[name, id] : general) preserved.push_back({name, id, kX64PreservedSentinel | tag++});
    // The return pops 8 bytes, so the expected rsp differs from the one set at entry; the loop
    // below skips it and entry_rsp is written separately.
    preserved.push_back({"rsp", UC_X86_REG_RSP, entry_rsp + 8});
    for (int i = 6; i <= 15; ++i)
        preserved.push_back({"xmm" + std::to_string(i), -1 - i, kX64PreservedSentinel | tag++});
    for (const X64Preserved &r : preserved) {
        if (r.id == UC_X86_REG_RSP) continue;
        if (r.id >= 0) {
            m.set_reg(r.id, r.value);
        } else {
            m.set_xmm_low(-1 - r.id, r.value);
        }
    }
    m.set_reg(UC_X86_REG_RSP, entry_rsp);
    static constexpr int kIntegerRegisters[] = {UC_X86_REG_RCX, UC_X86_REG_RDX, UC_X86_REG_R8, UC_X86_REG_R9};
    const auto &all = arguments.all();
    if (all.size() > 4) throw std::runtime_error("more than four arguments");
    // Windows counts positions, not kinds, so place_by_kind does not fit: an int32, a double and a
    // pointer go to rcx, xmm1 and r8, and rdx keeps its garbage.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind == ArgumentKind::real) {
            m.set_xmm_low(static_cast<int>(i), all[i].bits);
        } else {
            m.set_reg(kIntegerRegisters[i], integer_register_value(all[i]));
        }
    }
    check_uc(uc_reg_write(m.engine(), UC_X86_REG_MXCSR, &setup.mxcsr), "write MXCSR");
    m.set_reg(UC_X86_REG_EFLAGS, 0x202);

    X64Outcome outcome;
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_MXCSR, &outcome.mxcsr_before), "read MXCSR");
    RunRecord run = run_to_return(m.engine(), address, UC_X86_REG_RIP);

    // Both result registers are kept, as only the caller knows whether the function returns an
    // integer or a double.
    outcome.rax = m.reg(UC_X86_REG_RAX);
    outcome.xmm0_bits = m.xmm_low(0);
    for (const X64Preserved &r : preserved) {
        if (read_preserved(m, r) != r.value) outcome.registers_changed.push_back(r.name);
    }
    check_uc(uc_reg_read(m.engine(), UC_X86_REG_MXCSR, &outcome.mxcsr_after), "read MXCSR");
    outcome.instructions = run.instructions;
    outcome.platform_calls = std::move(run.platform_calls);
    return outcome;
}

}  // namespace redivu::emulated
