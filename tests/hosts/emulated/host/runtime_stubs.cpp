/*
 * Supplies the C runtime, heap and thread functions a 32-bit library imports, mostly as host
 * handlers that work on guest memory. Allocation calls of both the C and the Windows kind share
 * one GuestHeap, so its counters cover them together. Thread state lives in the guest's TEB, not
 * in the handlers, and so follows the current thread. The exception is _initterm, which runs as
 * guest code.
 */
#include "tests/hosts/emulated/host/runtime_stubs.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/hosts/emulated/host/guest_layout.h"

namespace redivu::emulated {
namespace {

constexpr std::uint32_t kHeapAlignment = 16;
constexpr std::uint32_t kProcessHeapHandle = 0x00480000;
constexpr std::uint32_t kHeapZeroMemory = 0x00000008;
constexpr std::uint32_t kTlsOutOfIndexes = 0xFFFFFFFF;
// Largest block the memory functions copy or fill: more is a runaway call.
constexpr std::uint32_t kLargestMemoryCall = layout::kHeapSize;
constexpr std::size_t kStringLimit = 1 << 20;

// The size is checked before the host buffer is allocated. A zero size skips the guest read, so
// its address may be null.
std::vector<std::uint8_t> read_block(GuestMachine &machine, std::uint64_t address, std::uint64_t size) {
    if (size > kLargestMemoryCall) throw std::runtime_error("memory call of " + std::to_string(size) + " bytes");
    std::vector<std::uint8_t> bytes(size);
    if (size != 0) machine.read(address, bytes.data(), size);
    return bytes;
}

void fill(GuestMachine &machine, std::uint64_t address, std::uint8_t value, std::uint64_t size) {
    if (size > kLargestMemoryCall) throw std::runtime_error("memory fill of " + std::to_string(size) + " bytes");
    const std::vector<std::uint8_t> bytes(size, value);
    if (size != 0) machine.write(address, bytes.data(), size);
}

// The source is read completely before anything is written, so overlapping ranges come out right
// and one handler serves both memcpy and memmove. The result is the destination address.
void copy(StubCall &call) {
    const std::vector<std::uint8_t> bytes = read_block(call.machine(), call.arg(1), call.arg(2));
    if (!bytes.empty()) call.machine().write(call.arg(0), bytes.data(), bytes.size());
    call.set_pointer_result(call.arg(0));
}

// _initterm(begin, end): calls each non-null function pointer in [begin, end).
// Written as guest code because the functions it calls are library code.
std::vector<std::uint8_t> initterm_code() {
    // The two pushes and the return address put begin at esp+12 and end at esp+16. esi and edi
    // keep the loop state because called functions preserve them. Jump bytes count from the next
    // instruction: 0x0D skips the 13 bytes of the loop body, and 0xEF is -17, back to the cmp.
    // Adding or removing an instruction changes them.
    return {
        0x56,                    // push esi
        0x57,                    // push edi
        0x8B, 0x74, 0x24, 0x0C,  // mov esi, [esp+12]
        0x8B, 0x7C, 0x24, 0x10,  // mov edi, [esp+16]
        0x39, 0xFE,              // next_entry: cmp esi, edi
        0x73, 0x0D,              // jae done
        0x8B, 0x06,              // mov eax, [esi]
        0x85, 0xC0,              // test eax, eax
        0x74, 0x02,              // jz advance
        0xFF, 0xD0,              // call eax
        0x83, 0xC6, 0x04,        // advance: add esi, 4
        0xEB, 0xEF,              // jmp next_entry
        0x5F,                    // done: pop edi
        0x5E,                    // pop esi
        0xC3,                    // ret
    };
}

void install_heap(ImportStubs &stubs, GuestHeap &heap) {
    // The C functions are declared with 0 argument bytes because in cdecl the caller removes them;
    // the stdcall Heap functions below give their real size.
    stubs.define("malloc", 0, [&heap](StubCall &call) { call.set_result(heap.allocate(call.arg(0))); });
    stubs.define("calloc", 0, [&heap](StubCall &call) {
        // Multiplied in 64 bits: 0x10000 times 0x10000 stays 0x100000000 and is refused with null,
        // where a 32-bit product would wrap to 0 and succeed.
        const std::uint64_t size = std::uint64_t{call.arg(0)} * call.arg(1);
        const std::uint32_t block = size > kLargestMemoryCall ? 0 : heap.allocate(static_cast<std::uint32_t>(size));
        if (block != 0) fill(call.machine(), block, 0, static_cast<std::uint32_t>(size));
        call.set_result(block);
    });
    stubs.define("realloc", 0, [&heap](StubCall &call) { call.set_result(heap.reallocate(call.arg(0), call.arg(1))); });
    stubs.define("free", 0, [&heap](StubCall &call) { heap.release(call.arg(0)); });
    stubs.define("GetProcessHeap", 0, [](StubCall &call) { call.set_result(kProcessHeapHandle); });
    stubs.define("HeapAlloc", 12, [&heap](StubCall &call) {
        // Argument 0, the heap handle, is not consulted: every handle leads to the same heap.
        // Argument 1 holds the flags and argument 2 the size.
        const std::uint32_t block = heap.allocate(call.arg(2));
        if (block != 0 && (call.arg(1) & kHeapZeroMemory) != 0) fill(call.machine(), block, 0, call.arg(2));
        call.set_result(block);
    });
    stubs.define("HeapFree", 12, [&heap](StubCall &call) {
        heap.release(call.arg(2));
        call.set_result(1);
    });
    stubs.define("HeapReAlloc", 16,
                 [&heap](StubCall &call) { call.set_result(heap.reallocate(call.arg(2), call.arg(3))); });
}

// The thread helpers exist for the 32-bit DLL's runtime, on the x86 machine.
X86Machine &x86(StubCall &call) { return dynamic_cast<X86Machine &>(call.machine()); }

void install_thread_helpers(ImportStubs &stubs) {
    // Shared ownership keeps the counter alive after this function returns. Indexes go out as 0,
    // 1, 2 and so on up to the slot count, after which each call reports failure.
    auto next_slot = std::make_shared<std::uint32_t>(0);
    stubs.define("TlsAlloc", 0, [next_slot](StubCall &call) {
        call.set_result(*next_slot < X86Machine::kTlsSlotCount ? (*next_slot)++ : kTlsOutOfIndexes);
    });
    // Reports success without giving the index back, so no index is handed out twice.
    stubs.define("TlsFree", 4, [](StubCall &call) { call.set_result(1); });
    // Slots sit in the current thread's TEB, which gives each thread its own value for one index.
    // Index 3 lies 12 bytes into the array; the range check keeps the address inside it.
    auto slot_address = [](StubCall &call, std::uint32_t index) {
        if (index >= X86Machine::kTlsSlotCount) throw std::runtime_error("TLS index out of range");
        return x86(call).current_thread().teb + X86Machine::kTebTlsSlots + 4 * index;
    };
    stubs.define("TlsGetValue", 4, [slot_address](StubCall &call) {
        call.set_result(call.machine().read32(slot_address(call, call.arg(0))));
    });
    stubs.define("TlsSetValue", 8, [slot_address](StubCall &call) {
        call.machine().write32(slot_address(call, call.arg(0)), call.arg(1));
        call.set_result(1);
    });
    // One emulated thread runs at a time: a critical section never waits.
    for (const char *name :
         {"InitializeCriticalSection", "EnterCriticalSection", "LeaveCriticalSection", "DeleteCriticalSection"}) {
        stubs.define(name, 4, [](StubCall &) {});
    }
    stubs.define("InitializeCriticalSectionAndSpinCount", 8, [](StubCall &call) { call.set_result(1); });
    stubs.define("GetCurrentThreadId", 0, [](StubCall &call) { call.set_result(x86(call).current_thread().id); });
    // The error code is kept in the TEB as well, so one thread's SetLastError does not show in
    // another.
    stubs.define("GetLastError", 0, [](StubCall &call) {
        call.set_result(call.machine().read32(x86(call).current_thread().teb + X86Machine::kTebLastError));
    });
    stubs.define("SetLastError", 4, [](StubCall &call) {
        call.machine().write32(x86(call).current_thread().teb + X86Machine::kTebLastError, call.arg(0));
    });
}

void install_runtime_library(ImportStubs &stubs) {
    stubs.define_code("_initterm", initterm_code());
    install_memory_stubs(stubs);
    for (const char *name : {"abort", "_amsg_exit", "_exit", "exit"}) {
        // Built and captured by value for each name, since the handler runs long after the loop
        // variable is gone.
        const std::string message = std::string("the library called ") + name;
        stubs.define(name, 0, [&stubs, message](StubCall &) { stubs.fail(message); });
    }
}

}  // namespace

// Usable without a GuestHeap and without an x86 machine, as these handlers use only guest memory
// and the call's arguments.
void install_memory_stubs(ImportStubs &stubs) {
    stubs.define("memcpy", 0, copy);
    stubs.define("memmove", 0, copy);
    stubs.define("memset", 0, [](StubCall &call) {
        fill(call.machine(), call.arg(0), static_cast<std::uint8_t>(call.arg(1)), call.arg(2));
        call.set_pointer_result(call.arg(0));
    });
    stubs.define("memcmp", 0, [](StubCall &call) {
        const auto left = read_block(call.machine(), call.arg(0), call.arg(2));
        const auto right = read_block(call.machine(), call.arg(1), call.arg(2));
        std::int32_t result = 0;
        // Stops at the first difference. Bytes compare as unsigned: 0xFF against 0x01 gives 254,
        // and a zero length gives 0.
        for (std::size_t i = 0; i < left.size() && result == 0; ++i) result = left[i] - right[i];
        call.set_result(static_cast<std::uint32_t>(result));
    });
    stubs.define("strlen", 0, [](StubCall &call) {
        call.set_result(static_cast<std::uint32_t>(call.machine().read_c_string(call.arg(0), kStringLimit).size()));
    });
}

// A bump allocator: next_ only moves forward, and released space is not handed out again. A stale
// pointer therefore never aliases a newer block, but the region's size bounds all allocations of a
// run together, not just the live ones.
GuestHeap::GuestHeap(GuestMachine &machine) : machine_(machine), next_(layout::kHeapBase) {
    machine_.map(layout::kHeapBase, layout::kHeapSize, UC_PROT_READ | UC_PROT_WRITE);
}

std::uint32_t GuestHeap::allocate(std::uint32_t size) {
    // Rounds up to 16 bytes, with at least one byte asked for: 0 and 16 both take 16, and 17 takes
    // 32. Even empty blocks thus get distinct addresses.
    const std::uint32_t rounded = (std::max<std::uint32_t>(size, 1) + kHeapAlignment - 1) & ~(kHeapAlignment - 1);
    // Compared with the space left, so next_ never passes the end of the region. A refused request
    // changes no counter.
    if (rounded > layout::kHeapBase + layout::kHeapSize - next_) return 0;
    const std::uint32_t block = next_;
    next_ += rounded;
    // The size as asked for is recorded, not the rounded one: a request for 17 adds 17 to the live
    // bytes though it uses up 32.
    live_[block] = size;
    ++allocations_;
    live_bytes_ += size;
    return block;
}

// Null is ignored and not counted. Erasing the entry is what makes a second release of the same
// block throw.
void GuestHeap::release(std::uint32_t address) {
    if (address == 0) return;
    const auto found = live_.find(address);
    if (found == live_.end()) throw std::runtime_error("free of a block the heap did not hand out");
    live_bytes_ -= found->second;
    live_.erase(found);
    ++releases_;
}

// A non-null block always moves, even when it shrinks, and each success counts as one allocation
// and one release. Going from 32 bytes to 20 copies 20.
std::uint32_t GuestHeap::reallocate(std::uint32_t address, std::uint32_t size) {
    if (address == 0) return allocate(size);
    const auto found = live_.find(address);
    if (found == live_.end()) throw std::runtime_error("realloc of a block the heap did not hand out");
    const std::uint32_t block = allocate(size);
    // The old block is still live here, as C requires when realloc fails.
    if (block == 0) return 0;
    const std::vector<std::uint8_t> bytes = read_block(machine_, address, std::min(size, found->second));
    if (!bytes.empty()) machine_.write(block, bytes.data(), bytes.size());
    release(address);
    return block;
}

// The heap is captured by reference and must outlive the stubs. The thread helpers cast the
// machine to X86Machine when called, so calling them on another machine throws std::bad_cast.
void install_runtime_stubs(ImportStubs &stubs, GuestHeap &heap) {
    install_heap(stubs, heap);
    install_thread_helpers(stubs);
    install_runtime_library(stubs);
}

}  // namespace redivu::emulated
