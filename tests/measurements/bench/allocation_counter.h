// Counts every allocation the process makes: operator new (replaced in this
// program) and malloc, calloc, realloc and the aligned forms (wrapped in this
// program around the C library's own). The library under test takes its
// C++ runtime in statically and hidden, so its own operator new is not the
// one replaced here; it still ends in malloc, which is counted.
#pragma once

#include <cstdint>

namespace redivu::bench {

struct AllocationCounts {
    std::uint64_t operator_new;
    std::uint64_t malloc_family;
};

AllocationCounts allocation_counts();

}  // namespace redivu::bench
