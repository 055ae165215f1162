/*
 * Converts the library's bytes and doubles into text for display. Each Windows-1252 byte is mapped
 * to a code point and then written as one to three UTF-8 bytes, while numbers go through to_chars,
 * with nan and infinities spelled by hand.
 */
#include "tools/probe/display.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace redivu::probe {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr unsigned char kFirstHighControl = 0x80;
constexpr unsigned char kFirstLatin1 = 0xA0;

// Windows-1252 0x80..0x9F, the only range where it differs from Latin-1.
// Laid out by hand: eight code points a row, as code charts show them.
// clang-format off
constexpr char32_t kHighControlRange[kFirstLatin1 - kFirstHighControl] = {
    0x20AC, kReplacementCharacter, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, kReplacementCharacter, 0x017D, kReplacementCharacter,
    kReplacementCharacter, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kReplacementCharacter, 0x017E, 0x0178,
};
// clang-format on

char32_t code_point_of(unsigned char byte) {
    // Byte 0x80 gives entry 0, the euro sign U+20AC; 0xE9 lies above the table and is its own code
    // point.
    if (byte >= kFirstHighControl && byte < kFirstLatin1) return kHighControlRange[byte - kFirstHighControl];
    return byte;
}

void append_utf8(std::string &out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        // U+00E9 becomes C3 A9; in the branch below, U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        // Every code point of Windows-1252 lies in the basic multilingual plane.
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}  // namespace

std::string cp1252_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) append_utf8(out, code_point_of(static_cast<unsigned char>(byte)));
    return out;
}

std::size_t display_width(std::string_view utf8) {
    std::size_t width = 0;
    for (const char byte : utf8) {
        // Continuation bytes look like 10xxxxxx and are skipped, so C3 A9 counts as one column.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++width;
    }
    return width;
}

std::string format_number(double value) {
    // Tested first so that a NaN with its sign bit set also prints as plain nan.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[32];
    // The shortest form of a double needs at most 24 characters, so the buffer suffices and the
    // error code is not consulted.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string format_double_argument(double value) {
    std::string text = format_number(value);
    // 1 becomes 1.0 and -0 becomes -0.0; 7.4 and 1e+300 already read as doubles, and nan and inf
    // are left as they are.
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace redivu::probe
