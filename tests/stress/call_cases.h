// Calls of the exports with chosen arguments, and what one call gave back.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/stress/export_catalogue.h"

namespace redivu::stress {

// Every argument an export may take; each export uses the ones its
// signature has.
struct Arguments {
    std::int32_t channel;
    std::int32_t integer_value;
    double double_channel;
    double double_value;
};

// What a call returned: the bits of a number (int32 results zero-extended),
// or the address of a text.
struct Result {
    std::uint64_t number_bits;
    const char *text;
};

Result call(const catalogue::Export &entry, const Arguments &arguments);

// What a call must return, taken from one call made while no other thread runs.
struct Expected {
    std::uint64_t number_bits;
    const char *constant_text;   // the address every call must give, for constant texts
    std::string text_bytes;      // for every text
    std::uint32_t text_count;
    std::uint64_t trays_opened;  // tray commands the call sends
    std::uint64_t trays_closed;
};

struct Case {
    std::size_t export_index;
    Arguments arguments;
    Expected expected;
};

// Argument sets for every export, drawn from the interesting values (rows,
// ties, NaNs, values that do not fit) and from random ones, each case with
// its single-threaded result.
std::vector<Case> make_cases(std::mt19937_64 &random, std::size_t sets_per_export);

}  // namespace redivu::stress
