// The emulated host: a machine of the library's kind (32-bit x86, ARM64, or
// x64 for comparing the 64-bit x86 DLL; chosen by the file's machine field, or
// for a Mac library by the slice asked of its universal file), the library
// loaded into it with its process attached (a Mac library's initialisers run),
// recording fakes for the platform services, and a call helper per machine
// and convention that runs one export and reports everything the caller can
// observe.
// Every failure (an import without a stub, a fault, a runaway loop) throws
// std::runtime_error with a message that says what happened.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "tests/hosts/emulated/host/arm64_machine.h"
#include "tests/hosts/emulated/host/call_types.h"
#include "tests/hosts/emulated/host/darwin_services.h"
#include "tests/hosts/emulated/host/import_stubs.h"
#include "tests/hosts/emulated/host/instruction_counter.h"
#include "tests/hosts/emulated/host/macho_loader.h"
#include "tests/hosts/emulated/host/pe_loader.h"
#include "tests/hosts/emulated/host/platform_fakes.h"
#include "tests/hosts/emulated/host/register_call_types.h"
#include "tests/hosts/emulated/host/runtime_stubs.h"
#include "tests/hosts/emulated/host/x64_machine.h"
#include "tests/hosts/emulated/host/x86_machine.h"

namespace redivu::emulated {

struct HostOptions {
    // 0 loads at the image's preferred base.
    std::uint64_t base = 0;
    // Record the callee's wide stack accesses (slows every memory access).
    bool watch_stack_frames = false;
    // The slice taken from a Mac library's universal file.
    macho::Cpu macho_slice = macho::Cpu::arm64;
    // Frameworks a Mac library finds missing from the start (before its
    // initialisers run), by path.
    std::set<std::string> missing_frameworks;
};

class EmulatedHost {
public:
    static constexpr std::uint32_t kDllProcessDetach = 0;
    static constexpr std::uint32_t kDllProcessAttach = 1;
    static constexpr std::uint32_t kDllThreadAttach = 2;

    // A Mac library's default load address (its files ask for none); the
    // other one the tests use lies above 4 GiB.
    static constexpr std::uint64_t kMacDefaultBase = 0x10000000;

    // A PE DLL, or a Mac library (universal or thin), told apart by the file's first bytes.
    explicit EmulatedHost(const std::string &library_path, HostOptions options = {});
    ~EmulatedHost();

    bool is_arm64() const { return machine_kind_ == MachineKind::arm64; }
    bool is_x64() const { return machine_kind_ == MachineKind::x64; }
    bool is_macho() const { return macho_.has_value(); }
    GuestMachine &guest() { return *machine_; }
    // The machine as its own kind; throws when the DLL is of the other kind.
    X86Machine &machine();
    Arm64Machine &arm64();
    X64Machine &x64();
    PlatformFakes &platform() { return platform_; }
    const GuestHeap &heap() const { return *heap_; }
    // The PE image; throws for a Mac library.
    const PeImage &image() const;
    // The Mac library's slice and how it was loaded; throw for a PE DLL.
    const macho::MachOImage &macho_image() const;
    const LoadedMachO &macho_module() const;
    DarwinServices &darwin() { return darwin_; }
    // Exports and base, whichever the format.
    const LoadedModule &module() const { return module_; }
    std::uint32_t process_attach_result() const { return process_attach_result_; }

    // A new emulated thread, announced to the library (TLS callbacks, then the
    // entry point with DLL_THREAD_ATTACH); returns its index and the entry
    // point's result.
    std::pair<int, std::uint32_t> start_thread();

    // The entry point with DLL_PROCESS_DETACH; returns its result.
    std::uint32_t process_detach();

    std::uint64_t export_address(const std::string &name) const;
    // 32-bit x86 DLLs.
    CallOutcome call(const std::string &name, const Arguments &arguments, const CallSetup &setup = {});
    CallOutcome call_address(std::uint64_t address, const Arguments &arguments, const CallSetup &setup = {});
    // ARM64 DLLs.
    Arm64Outcome call_arm64(const std::string &name, const RegisterArguments &arguments, const Arm64Setup &setup = {});
    Arm64Outcome call_arm64_address(std::uint64_t address, const RegisterArguments &arguments,
                                    const Arm64Setup &setup = {});
    // x64 DLLs.
    X64Outcome call_x64(const std::string &name, const RegisterArguments &arguments, const X64Setup &setup = {});
    X64Outcome call_x64_address(std::uint64_t address, const RegisterArguments &arguments, const X64Setup &setup = {});
    // The x86_64 slice of a Mac library (the System V convention: arguments in
    // rdi, rsi, rdx, rcx, r8, r9 and xmm0 to xmm7; rbx, rbp, r12 to r15 and rsp
    // preserved).
    X64Outcome call_system_v(const std::string &name, const RegisterArguments &arguments, const X64Setup &setup = {});
    X64Outcome call_system_v_address(std::uint64_t address, const RegisterArguments &arguments,
                                     const X64Setup &setup = {});

    // Copies bytes into guest scratch memory and returns their address.
    std::uint32_t put_scratch(const void *bytes, std::uint32_t size);

private:
    enum class MachineKind { x86, arm64, x64 };

    // Calls call(the export's address), naming the export in what it throws.
    template <class Call>
    auto call_by_name(const std::string &name, Call call) {
        try {
            return call(export_address(name));
        } catch (const std::runtime_error &error) {
            throw std::runtime_error(name + ": " + error.what());
        }
    }

    // What one run of a 64-bit machine did: its instructions and its calls to the platform.
    struct RunRecord {
        std::uint64_t instructions = 0;
        std::vector<PlatformCall> platform_calls;
    };
    // Runs the guest from address until it returns to the sentinel return
    // address (pc_register is the machine's program counter); throws what
    // stopped it anywhere else.
    RunRecord run_to_return(uc_engine *engine, std::uint64_t address, int pc_register);

    void load_pe(const std::string &path, const HostOptions &options);
    void load_mac_library(const std::string &path, const HostOptions &options);
    void run_initialisers();
    std::uint32_t announce(std::uint32_t reason, int thread);
    static void on_stack_access(uc_engine *engine, uc_mem_type type, std::uint64_t address, int size,
                                std::int64_t value, void *self);

    std::optional<PeImage> image_;
    std::optional<macho::MachOImage> macho_;
    LoadedMachO macho_module_{};
    MachineKind machine_kind_ = MachineKind::x86;
    std::unique_ptr<GuestMachine> machine_;
    std::unique_ptr<ImportStubs> stubs_;
    std::unique_ptr<GuestHeap> heap_;
    std::unique_ptr<InstructionCounter> counter_;
    PlatformFakes platform_;
    DarwinServices darwin_;
    LoadedModule module_{};
    std::uint32_t process_attach_result_ = 0;
    std::uint32_t scratch_next_ = 0;

    bool watch_stack_frames_ = false;
    uc_hook frame_hook_{};
    std::uint32_t watched_entry_esp_ = 0;
    std::vector<WideFrameAccess> *frame_accesses_ = nullptr;
};

}  // namespace redivu::emulated
