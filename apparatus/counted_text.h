// A text as the library hands it out: a 32-bit byte count, the bytes, a NUL.
// Hosts find the count in the four bytes just before the address they get.
#pragma once

#include <cstddef>
#include <cstdint>

namespace redivu {

// Aligned like its count, so the object runs to the end of the 32-bit word
// that holds the NUL: copies move texts a word at a time. An aggregate made
// by counted() rather than a class with a constructor: compilers put constant
// aggregates in read-only storage, but not always constant class objects.
template <std::size_t SizeWithNul>
struct CountedText {
    std::uint32_t count;
    char bytes[SizeWithNul];

    constexpr const char *text() const { return bytes; }
};

template <std::size_t SizeWithNul>
constexpr CountedText<SizeWithNul> counted(const char (&text)[SizeWithNul]) {
    CountedText<SizeWithNul> result{SizeWithNul - 1, {}};
    for (std::size_t i = 0; i < SizeWithNul; ++i) result.bytes[i] = text[i];
    return result;
}

}  // namespace redivu
