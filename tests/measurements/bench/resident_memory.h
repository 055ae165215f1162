// Resident memory and page faults around a long run of text copies: the copy
// ring is static storage, so the only growth allowed is its first touch.
#pragma once

#include <cstdint>

namespace redivu::bench {

// Prints the figures; returns false when memory grew after the ring had
// been gone round once.
bool report_copy_memory(std::uint64_t copies);

}  // namespace redivu::bench
