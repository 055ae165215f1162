// One unsigned field of a file header (ELF, PE, Mach-O), read from its bytes
// with the file's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace redivu::probe {

// The field of `size` bytes (at most 8) at `offset`; nothing when it does not
// lie wholly within `bytes`.
inline std::optional<std::uint64_t> header_field(std::span<const unsigned char> bytes, std::size_t offset,
                                                 std::size_t size, bool big_endian) {
    if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t at = big_endian ? offset + i : offset + size - 1 - i;
        value = (value << 8) | bytes[at];
    }
    return value;
}

}  // namespace redivu::probe
