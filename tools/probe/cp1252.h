// The library's texts are Windows-1252; terminals and JSON want UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace redivu::probe {

// Converts Windows-1252 bytes to UTF-8. The five bytes that Windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+FFFD, so no C1
// control code ever reaches the terminal.
std::string cp1252_to_utf8(std::string_view bytes);

// Terminal columns a UTF-8 text takes: one per code point (the library's
// texts are Latin script only).
std::size_t display_width(std::string_view utf8);

}  // namespace redivu::probe
