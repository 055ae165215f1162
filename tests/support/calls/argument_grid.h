// The grid two builds of the library are compared over, bit for bit: 21
// channels and 17 values, NaN, infinities, -0.0, the smallest subnormal, 3e9,
// +-1e300 and halves past the int32 range among them, each position as an
// int32 and as a double (an export reads the one its row names); and the form
// a result is compared in (the int32, the double's bits or the text itself).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/calls/export_calls.h"

namespace redivu::grid {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
inline constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Each position as an int32 and as a double (an export reads the one its row names).
inline constexpr calls::Argument kChannels[] = {
    {-2, -2.0},      {-1, -1.0},         {0, 0.0},
    {1, 1.0},        {2, 2.0},           {3, 3.0},
    {4, 4.5},        {5, 5.5},           {6, 6.4999},
    {7, -0.0},       {8, 8.5000001},     {15, 15.0},
    {16, 16.0},      {31, 31.0},         {100, 1e10},
    {1000, -1e10},   {kInt32Min, kNan},  {kInt32Max, kInfinity},
    {9, -kInfinity}, {10, 2147483647.5}, {11, -2147483648.5},
};
inline constexpr calls::Argument kValues[] = {
    {0, 0.0},
    {1, 1.0},
    {2, -0.0},
    {-1, -1.0},
    {5, 0.5},
    {3, 0.9},
    {4, 0.9000001},
    {77, 1.4},
    {-9, -5.0},
    {kInt32Min, 3e9},
    {kInt32Max, 1e300},
    {6, -1e300},
    {7, std::numeric_limits<double>::denorm_min()},
    {8, kInfinity},
    {9, -kInfinity},
    {10, kNan},
    {11, 123.456},
};

// Every channel with every value, channels outermost.
inline std::vector<calls::Arguments> argument_sets() {
    std::vector<calls::Arguments> sets;
    for (const calls::Argument &channel : kChannels) {
        for (const calls::Argument &value : kValues) sets.push_back({channel, value});
    }
    return sets;
}

inline std::string comparable_int(std::int32_t value) { return "int " + std::to_string(value); }
inline std::string comparable_double_bits(std::uint64_t bits) { return "double bits " + std::to_string(bits); }
inline std::string comparable_text(const std::string &text) { return "text \"" + text + "\""; }

}  // namespace redivu::grid
