// A text as the library hands it out: a 32-bit byte count, the bytes, a NUL.
// Hosts find the count in the four bytes just before the address they get.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace redivu {

// Aligned like its count, so the object runs to the end of the 32-bit word
// that holds the NUL: copies move texts a word at a time.
template <std::size_t SizeWithNul>
struct CountedText {
    std::uint32_t count;
    char bytes[SizeWithNul];

    constexpr explicit CountedText(const char (&text)[SizeWithNul])
        : count(SizeWithNul - 1), bytes{} {
        for (std::size_t i = 0; i < SizeWithNul; ++i) bytes[i] = text[i];
    }

    constexpr const char *text() const { return bytes; }
};

// The count that precedes every text the library hands out (little-endian on
// every platform the library is built for).
inline std::uint32_t count_of(const char *text) {
    std::uint32_t count;
    std::memcpy(&count, text - sizeof count, sizeof count);
    return count;
}

}  // namespace redivu
