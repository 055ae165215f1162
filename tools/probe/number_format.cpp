/*
 * Turns doubles into locale-independent text with std::to_chars, handling NaN and infinity first
 * so that their spelling is fixed.
 */
#include "tools/probe/number_format.h"

#include <charconv>
#include <cmath>

namespace redivu::probe {

std::string format_number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string format_double_argument(double value) {
    std::string text = format_number(value);
    // 1 becomes "1.0", while 1e+300 already reads as a double and stays unchanged.
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace redivu::probe
