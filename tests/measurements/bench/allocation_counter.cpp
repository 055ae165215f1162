/*
 * Stands between the process and the C library's allocator: each allocating entry point adds one
 * to a counter and forwards to a __libc_ function. The replaced operator new adds to a counter of
 * its own and then calls malloc, so one such allocation shows in both figures. Callers take
 * allocation_counts before and after a stretch of code and subtract.
 */
#include "tests/measurements/bench/allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
// The C library's own entry points, declared by hand: calling malloc from the malloc defined below
// would recurse without end.
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *block);
}

namespace {

std::atomic<std::uint64_t> operator_new_calls{0};
std::atomic<std::uint64_t> malloc_family_calls{0};

// Relaxed order is enough: no increment is lost between threads, and no other data is published
// through the counter.
void count_malloc() { malloc_family_calls.fetch_add(1, std::memory_order_relaxed); }

void *counted_new(std::size_t size) {
    operator_new_calls.fetch_add(1, std::memory_order_relaxed);
    // The C standard lets malloc(0) return null, which would be taken for a failure here, so zero
    // bytes are asked for as one.
    if (void *block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

}  // namespace

redivu::bench::AllocationCounts redivu::bench::allocation_counts() {
    return {operator_new_calls.load(std::memory_order_relaxed), malloc_family_calls.load(std::memory_order_relaxed)};
}

// The C allocator, counted. Every shared object of the process that calls
// malloc binds to these definitions: the executable comes first in the
// dynamic linker's search order.
extern "C" {
void *malloc(std::size_t size) {
    count_malloc();
    return __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size) {
    count_malloc();
    return __libc_calloc(count, size);
}
void *realloc(void *block, std::size_t size) {
    count_malloc();
    return __libc_realloc(block, size);
}
void *memalign(std::size_t alignment, std::size_t size) {
    count_malloc();
    return __libc_memalign(alignment, size);
}
void *aligned_alloc(std::size_t alignment, std::size_t size) {
    count_malloc();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void **result, std::size_t alignment, std::size_t size) {
    count_malloc();
    void *block = __libc_memalign(alignment, size);
    // On failure the error number is the return value and *result keeps what it held.
    if (block == nullptr) return 12;  // ENOMEM
    *result = block;
    return 0;
}
void free(void *block) { __libc_free(block); }
}

// The C++ allocator, counted.
void *operator new(std::size_t size) { return counted_new(size); }
void *operator new[](std::size_t size) { return counted_new(size); }
void operator delete(void *block) noexcept { std::free(block); }
void operator delete[](void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t) noexcept { std::free(block); }
void operator delete[](void *block, std::size_t) noexcept { std::free(block); }
