/*
 * Reads a library string in both directions from its pointer: the text ahead, up to the NUL, and
 * the four count bytes behind.
 */
#include "tools/probe/library_text.h"

#include <cstring>

#include "tools/probe/cp1252.h"

namespace redivu::probe {

LibraryText read_library_text(const char *text) {
    LibraryText result;
    if (text == nullptr) {
        result.is_null = true;
        return result;
    }
    result.length = std::strlen(text);
    result.utf8 = cp1252_to_utf8(std::string_view(text, result.length));
    unsigned char count_bytes[sizeof(std::uint32_t)];
    std::memcpy(count_bytes, text - sizeof count_bytes, sizeof count_bytes);
    for (std::size_t i = 0; i < sizeof count_bytes; ++i) {
        // Bytes 05 01 00 00 give 5 + 256 = 261, whatever the host's byte order.
        result.count |= static_cast<std::uint32_t>(count_bytes[i]) << (8 * i);
    }
    return result;
}

}  // namespace redivu::probe
