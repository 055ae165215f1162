// The 32-bit count in the four bytes before a text the library handed out,
// read as a host reads it (little-endian on every platform the library is
// built for). The bytes are read with relaxed atomic loads, so a thread
// reading a copy while the ring reuses its slot sees a wrong count, not a data
// race, under ThreadSanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace redivu::check {

inline char load_byte(const char *p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }

inline std::uint32_t count_before(const char *text) {
    unsigned char bytes[sizeof(std::uint32_t)];
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        bytes[i] = static_cast<unsigned char>(load_byte(text - sizeof bytes + i));
    }
    std::uint32_t count;
    std::memcpy(&count, bytes, sizeof count);
    return count;
}

}  // namespace redivu::check
