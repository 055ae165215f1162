/*
 * Wraps one Unicorn engine as a guest processor: opening it, mapping memory and copying data in or
 * out. Every status goes through check_uc, so a refused operation surfaces as an exception rather
 * than a return code. The fixed-width and string helpers all go through read and write.
 */
#include "tests/hosts/emulated/host/guest_machine.h"

#include <stdexcept>

namespace redivu::emulated {

void check_uc(uc_err status, const char *what) {
    if (status != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(status));
}

GuestMachine::GuestMachine(uc_arch arch, uc_mode mode, int cpu_model) {
    check_uc(uc_open(arch, mode, &engine_), "uc_open");
    // The model has to be chosen straight after uc_open, because Unicorn accepts it only before
    // the engine is initialised by other calls.
    if (cpu_model != kDefaultCpuModel) check_uc(uc_ctl_set_cpu_model(engine_, cpu_model), "set the CPU model");
}

GuestMachine::~GuestMachine() {
    if (engine_ != nullptr) uc_close(engine_);
}

void GuestMachine::map(std::uint64_t address, std::uint64_t size, std::uint32_t protection) {
    // Unicorn takes only 4 KiB multiples for address and size; anything else throws here.
    check_uc(uc_mem_map(engine_, address, size, protection), "uc_mem_map");
}

void GuestMachine::read(std::uint64_t address, void *bytes, std::size_t size) const {
    check_uc(uc_mem_read(engine_, address, bytes, size), "uc_mem_read");
}

void GuestMachine::write(std::uint64_t address, const void *bytes, std::size_t size) {
    check_uc(uc_mem_write(engine_, address, bytes, size), "uc_mem_write");
}

std::uint32_t GuestMachine::read32(std::uint64_t address) const {
    std::uint32_t value;
    read(address, &value, sizeof value);
    return value;
}

void GuestMachine::write32(std::uint64_t address, std::uint32_t value) { write(address, &value, sizeof value); }

std::uint64_t GuestMachine::read64(std::uint64_t address) const {
    std::uint64_t value;
    read(address, &value, sizeof value);
    return value;
}

void GuestMachine::write64(std::uint64_t address, std::uint64_t value) { write(address, &value, sizeof value); }

std::string GuestMachine::read_c_string(std::uint64_t address, std::size_t limit) const {
    std::string text;
    for (std::size_t i = 0; i < limit; ++i) {
        char c;
        // Reading byte by byte never touches memory past the NUL, so a string may end right before
        // an unmapped page.
        read(address + i, &c, 1);
        if (c == '\0') return text;
        text.push_back(c);
    }
    // The limit counts the NUL: with limit 4, "abc" is returned but "abcd" throws.
    throw std::runtime_error("guest string without NUL within " + std::to_string(limit) + " bytes");
}

}  // namespace redivu::emulated
