// The 80-bit x87 register format, decoded to a double only when the value is
// exactly a double: a result carried with extra precision or range shows up
// as inexact instead of being rounded silently by the test.
#pragma once

#include <array>
#include <cstdint>

namespace redivu::emulated {

using X87Register = std::array<std::uint8_t, 10>;

struct X87Decoded {
    bool exact;
    std::uint64_t double_bits;  // meaningful when exact
};

X87Decoded decode_x87(const X87Register &bytes);

}  // namespace redivu::emulated
