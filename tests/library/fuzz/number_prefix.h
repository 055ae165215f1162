// Where the leading number of a text ends, by the rule the library documents:
// C-locale white space, an optional sign, digits with an optional '.'
// fraction (a digit on at least one side of the point), then an optional
// exponent that counts only when it has a digit. Written here on its own,
// character class by character class, to set beside the library's reader.
#pragma once

#include <cstddef>
#include <string_view>

namespace redivu::fuzz {

struct NumberPrefix {
    std::size_t start;  // first character after the white space
    std::size_t end;    // one past the number; equal to start when there is none
};

inline NumberPrefix number_prefix(std::string_view text) {
    const auto at = [&text](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    const auto count_digits = [&](std::size_t from) {
        std::size_t n = 0;
        while (digit(at(from + n))) ++n;
        return n;
    };

    std::size_t i = 0;
    while (space(at(i))) ++i;
    const NumberPrefix none{i, i};
    const std::size_t start = i;

    if (at(i) == '+' || at(i) == '-') ++i;
    const std::size_t whole_digits = count_digits(i);
    i += whole_digits;
    std::size_t fraction_digits = 0;
    if (at(i) == '.') fraction_digits = count_digits(i + 1);
    if (whole_digits == 0 && fraction_digits == 0) return none;
    if (at(i) == '.') i += 1 + fraction_digits;

    if (at(i) == 'e' || at(i) == 'E') {
        std::size_t j = i + 1;
        if (at(j) == '+' || at(j) == '-') ++j;
        const std::size_t exponent_digits = count_digits(j);
        if (exponent_digits > 0) i = j + exponent_digits;
    }
    return {start, i};
}

}  // namespace redivu::fuzz
