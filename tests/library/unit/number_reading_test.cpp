// Reading a text as a number (exports/number_reading.h): the leading number
// in the C locale, whatever locale the process runs in.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "exports/number_reading.h"

namespace redivu {
namespace {

TEST(ReadNumber, ReadsTheLeadingNumberInTheCLocale) {
    const struct {
        const char *text;
        double value;
        // Laid out by hand: cases grouped in rows of a kind.
        // clang-format off
    } cases[] = {
        {"", 0.0}, {"gettickcount", 0.0}, {"\xE9tat", 0.0}, {"-", 0.0}, {"+", 0.0}, {".", 0.0},
        {"e5", 0.0}, {".e1", 0.0}, {"inf", 0.0}, {"nan", 0.0}, {"0x10", 0.0},
        {"42", 42.0}, {"  42", 42.0}, {"\t\n7", 7.0}, {"+3.5", 3.5}, {"-3.5", -3.5},
        {"2.5e1", 25.0}, {"2.5E+1x", 25.0}, {"1e", 1.0}, {"1e+", 1.0}, {"5.", 5.0}, {".5", 0.5},
        {"12abc", 12.0}, {"1,5", 1.0}, {"0.1", 0.1}, {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL},
        {"1e-400", 0.0}, {"2147483647.5", 2147483647.5},
        {"9007199254740993", 9007199254740992.0},   // ties to even at 2^53 + 1
    };
    // clang-format on
    int row = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(read_number(c.text), c.value) << "row " << row << ": \"" << c.text << "\"";
        ++row;
    }
}

TEST(ReadNumber, IgnoresTheProcessLocale) {
    const char *const previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    EXPECT_EQ(read_number("1.5"), 1.5);
    EXPECT_EQ(read_number("1,5"), 1.0);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace redivu
