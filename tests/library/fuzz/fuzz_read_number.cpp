// read_number on any text, with the process in a decimal-comma locale: the
// value must be, to the bit, what strtod gives in the C locale for the same
// leading number, cut out of the text on its own (so that strtod cannot read
// further than the library's rule: no hexadecimal, "inf" or "nan" forms).
// A text without a leading number reads as +0.0.
#include <locale.h>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apparatus/arithmetic/conversions.h"
#include "exports/number_reading.h"
#include "tests/library/fuzz/number_prefix.h"

namespace {

// The library must ignore the process locale; the fuzzer runs in one with a
// decimal comma when the system has it.
constexpr const char *kDecimalCommaLocales[] = {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR"};

locale_t c_locale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

void fail(const std::string &text, const char *what, double got, double expected) {
    std::fprintf(stderr, "read_number(\"%s\"): %s: got %a, expected %a\n", text.c_str(), what, got, expected);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    for (const char *name : kDecimalCommaLocales) {
        if (std::setlocale(LC_ALL, name) != nullptr) break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The library reads NUL-terminated texts: the input ends at its first NUL.
    const std::string text(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));
    const double got = redivu::read_number(text.c_str());

    const redivu::fuzz::NumberPrefix prefix = redivu::fuzz::number_prefix(text);
    double expected = 0.0;
    if (prefix.end != prefix.start) {
        const std::string number = text.substr(prefix.start, prefix.end - prefix.start);
        char *parsed_end = nullptr;
        expected = strtod_l(number.c_str(), &parsed_end, c_locale());
        // The rule above is a part of strtod's grammar: strtod takes all of it.
        if (parsed_end != number.c_str() + number.size()) {
            fail(text, "strtod stops inside the leading number", got, expected);
        }
    }
    if (redivu::bits_of(got) != redivu::bits_of(expected)) fail(text, "differs from strtod", got, expected);
    return 0;
}
