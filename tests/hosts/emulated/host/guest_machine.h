// What the emulated host needs of a processor, whichever it is: guest memory
// and, for the import stubs, how a called function finds its arguments and
// hands back its result. X86Machine (32-bit x86) and Arm64Machine (ARM64) are
// the two machines; the loader, the stubs, the platform fakes and the
// instruction counter work on either.
#pragma once

#include <capstone/capstone.h>
#include <unicorn/unicorn.h>

#include <cstdint>
#include <string>
#include <vector>

namespace redivu::emulated {

class GuestMachine {
public:
    virtual ~GuestMachine();
    GuestMachine(const GuestMachine &) = delete;
    GuestMachine &operator=(const GuestMachine &) = delete;

    uc_engine *engine() const { return engine_; }

    void map(std::uint64_t address, std::uint64_t size, std::uint32_t protection);
    void read(std::uint64_t address, void *bytes, std::size_t size) const;
    void write(std::uint64_t address, const void *bytes, std::size_t size);
    std::uint32_t read32(std::uint64_t address) const;
    void write32(std::uint64_t address, std::uint32_t value);
    std::uint64_t read64(std::uint64_t address) const;
    void write64(std::uint64_t address, std::uint64_t value);
    std::string read_c_string(std::uint64_t address, std::size_t limit) const;

    // The PE machine field of the images this machine runs.
    virtual std::uint16_t pe_machine() const = 0;
    virtual cs_arch disassembler_arch() const = 0;
    virtual cs_mode disassembler_mode() const = 0;
    virtual std::uint64_t program_counter() const = 0;

    // Inside an import stub, at its first instruction: the index-th argument
    // (a 32-bit stack word on x86, a register on ARM64), and the result.
    virtual std::uint64_t stub_argument(int index) const = 0;
    virtual void set_stub_result(std::uint32_t value) = 0;
    virtual void set_stub_pointer_result(std::uint64_t value) = 0;
    // The code of a stub slot: return to the caller, removing `argument_bytes`
    // where the convention has the callee do so.
    virtual std::vector<std::uint8_t> stub_return(std::uint16_t argument_bytes) const = 0;

protected:
    static constexpr int kDefaultCpuModel = -1;
    // `cpu_model` is one of Unicorn's models for `arch`, or kDefaultCpuModel.
    GuestMachine(uc_arch arch, uc_mode mode, int cpu_model = kDefaultCpuModel);

private:
    uc_engine *engine_ = nullptr;
};

// Throws std::runtime_error naming the operation when Unicorn reports an error.
void check_uc(uc_err status, const char *what);

}  // namespace redivu::emulated
