// A text handed out by the library: its bytes and the count stored before it.
#pragma once

#include <cstdint>
#include <string>

namespace redivu::probe {

struct LibraryText {
    bool is_null = false;
    std::string utf8;           // the Windows-1252 bytes converted for display
    std::size_t length = 0;     // bytes up to the NUL
    std::uint32_t count = 0;    // the 32-bit little-endian count just before the text
};

// Reads a text the library returned; a null address is reported, not followed.
LibraryText read_library_text(const char *text);

}  // namespace redivu::probe
