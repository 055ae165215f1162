// The emulated Windows host: a machine of the DLL's kind (32-bit x86, ARM64,
// or x64 for comparing the 64-bit x86 DLL; chosen by the file's machine field), the library loaded into it with
// its process attached, recording fakes for the platform services, and a call
// helper per machine that runs one export and reports everything the caller
// can observe.
// Every failure (an import without a stub, a fault, a runaway loop) throws
// std::runtime_error with a message that says what happened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tests/emulated/host/arm64_machine.h"
#include "tests/emulated/host/call_types.h"
#include "tests/emulated/host/import_stubs.h"
#include "tests/emulated/host/instruction_counter.h"
#include "tests/emulated/host/pe_loader.h"
#include "tests/emulated/host/platform_fakes.h"
#include "tests/emulated/host/register_call_types.h"
#include "tests/emulated/host/runtime_stubs.h"
#include "tests/emulated/host/x64_machine.h"
#include "tests/emulated/host/x86_machine.h"

namespace redivu::emulated {

struct HostOptions {
    // 0 loads at the image's preferred base.
    std::uint64_t base = 0;
    // Record the callee's wide stack accesses (slows every memory access).
    bool watch_stack_frames = false;
};

class EmulatedHost {
public:
    static constexpr std::uint32_t kDllProcessDetach = 0;
    static constexpr std::uint32_t kDllProcessAttach = 1;
    static constexpr std::uint32_t kDllThreadAttach = 2;

    explicit EmulatedHost(const std::string &dll_path, HostOptions options = {});
    ~EmulatedHost();

    bool is_arm64() const { return image_.machine() == PeImage::kMachineArm64; }
    bool is_x64() const { return image_.machine() == PeImage::kMachineAmd64; }
    GuestMachine &guest() { return *machine_; }
    // The machine as its own kind; throws when the DLL is of the other kind.
    X86Machine &machine();
    Arm64Machine &arm64();
    X64Machine &x64();
    PlatformFakes &platform() { return platform_; }
    const GuestHeap &heap() const { return *heap_; }
    const PeImage &image() const { return image_; }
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

    // Copies bytes into guest scratch memory and returns their address.
    std::uint32_t put_scratch(const void *bytes, std::uint32_t size);

private:
    std::uint32_t announce(std::uint32_t reason, int thread);
    static void on_stack_access(uc_engine *engine, uc_mem_type type, std::uint64_t address, int size,
                                std::int64_t value, void *self);

    PeImage image_;
    std::unique_ptr<GuestMachine> machine_;
    std::unique_ptr<ImportStubs> stubs_;
    std::unique_ptr<GuestHeap> heap_;
    std::unique_ptr<InstructionCounter> counter_;
    PlatformFakes platform_;
    LoadedModule module_{};
    std::uint32_t process_attach_result_ = 0;
    std::uint32_t scratch_next_ = 0;

    bool watch_stack_frames_ = false;
    uc_hook frame_hook_{};
    std::uint32_t watched_entry_esp_ = 0;
    std::vector<WideFrameAccess> *frame_accesses_ = nullptr;
};

}  // namespace redivu::emulated
