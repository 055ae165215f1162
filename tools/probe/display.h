// How the probe shows what the library gave: texts converted from
// Windows-1252 to UTF-8, their width on a terminal, and numbers in the
// shortest text that reads back to the same double.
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

// Shortest round-trip form: 7.4, 14, 4724464027.5, 1e+300, nan, inf.
std::string format_number(double value);

// As an argument in a call description: doubles keep a ".0" so that
// stdeadouble(1.0) and stdead(1) read differently.
std::string format_double_argument(double value);

}  // namespace redivu::probe
