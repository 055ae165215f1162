// Minimal stand-ins for the C runtime and the Win32 helpers a mingw-built DLL
// may import: heap, TLS slots, critical sections, _initterm, the memory and
// string functions. The heap counts every allocation and tracks live bytes.
#pragma once

#include <cstdint>
#include <map>

#include "tests/emulated/host/import_stubs.h"

namespace redivu::emulated {

class GuestHeap {
public:
    explicit GuestHeap(X86Machine &machine);
    // 0 when the heap region is exhausted.
    std::uint32_t allocate(std::uint32_t size);
    void release(std::uint32_t address);
    std::uint32_t reallocate(std::uint32_t address, std::uint32_t size);

    std::uint64_t allocations() const { return allocations_; }
    std::uint64_t releases() const { return releases_; }
    std::uint64_t live_bytes() const { return live_bytes_; }

private:
    X86Machine &machine_;
    std::uint32_t next_;
    std::map<std::uint32_t, std::uint32_t> live_;  // address -> size
    std::uint64_t allocations_ = 0;
    std::uint64_t releases_ = 0;
    std::uint64_t live_bytes_ = 0;
};

// Defines the runtime stubs on `stubs`; they use `heap` for memory.
void install_runtime_stubs(ImportStubs &stubs, GuestHeap &heap);

}  // namespace redivu::emulated
