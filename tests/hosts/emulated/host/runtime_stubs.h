// Minimal stand-ins for the C runtime and the Win32 helpers a mingw-built DLL
// may import: heap, TLS slots, critical sections, _initterm, the memory and
// string functions. The heap counts every allocation and tracks live bytes.
#pragma once

#include <cstdint>
#include <map>

#include "tests/hosts/emulated/host/import_stubs.h"
#include "tests/hosts/emulated/host/x86_machine.h"

namespace redivu::emulated {

class GuestHeap {
public:
    explicit GuestHeap(GuestMachine &machine);
    // 0 when the heap region is exhausted.
    std::uint32_t allocate(std::uint32_t size);
    void release(std::uint32_t address);
    std::uint32_t reallocate(std::uint32_t address, std::uint32_t size);

    std::uint64_t allocations() const { return allocations_; }
    std::uint64_t releases() const { return releases_; }
    std::uint64_t live_bytes() const { return live_bytes_; }

private:
    GuestMachine &machine_;
    std::uint32_t next_;
    std::map<std::uint32_t, std::uint32_t> live_;  // address -> size
    std::uint64_t allocations_ = 0;
    std::uint64_t releases_ = 0;
    std::uint64_t live_bytes_ = 0;
};

// The C library's memory and string functions (memcpy, memmove, memset,
// memcmp, strlen), for either machine.
void install_memory_stubs(ImportStubs &stubs);

// Defines the runtime stubs of the 32-bit DLL (the memory functions among
// them) on `stubs`; they use `heap` for memory.
void install_runtime_stubs(ImportStubs &stubs, GuestHeap &heap);

}  // namespace redivu::emulated
