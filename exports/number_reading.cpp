// Reading a text as a number, in the C locale whatever the process locale.
#include "exports/number_reading.h"

#include "fast_float/fast_float.h"

namespace redivu {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The white space of the C locale, whatever locale the process runs in.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char *skip_digits(const char *p) {
    while (is_digit(*p)) ++p;
    return p;
}

// End of the longest prefix of `start` that has the form
// [+-] digits [. digits] [(e|E) [+-] digits], with at least one digit before
// the exponent; `start` itself when there is none.
const char *end_of_number(const char *start) {
    const char *p = start;
    if (*p == '+' || *p == '-') ++p;
    const char *integer_end = skip_digits(p);
    const char *end = integer_end;
    bool has_digits = integer_end != p;
    if (*end == '.') {
        const char *fraction_end = skip_digits(end + 1);
        if (has_digits || fraction_end != end + 1) {
            has_digits = true;
            end = fraction_end;
        }
    }
    if (!has_digits) return start;
    if (*end == 'e' || *end == 'E') {
        const char *q = end + 1;
        if (*q == '+' || *q == '-') ++q;
        const char *exponent_end = skip_digits(q);
        if (exponent_end != q) end = exponent_end;
    }
    return end;
}

}  // namespace

double read_number(const char *text) {
    const char *p = text;
    while (is_space(*p)) ++p;
    const char *end = end_of_number(p);
    if (end == p) return 0.0;

    // The parser takes no '+' and rounds correctly to nearest whatever the
    // caller's rounding mode; beyond a double it gives an infinity or zero.
    if (*p == '+') ++p;
    double value = 0.0;
    fast_float::from_chars(p, end, value);
    return value;
}

}  // namespace redivu
