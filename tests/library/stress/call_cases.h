// Calls of every export of the export list with chosen arguments, each with
// what it gave when no other thread ran.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/calls/export_calls.h"

namespace redivu::stress {

// What a call must return, taken from one call made while no other thread runs.
struct Expected {
    calls::Outcome outcome;  // for constant texts, the address every call must give
    std::string text_bytes;  // for every text
    std::uint32_t text_count;
    std::uint64_t trays_opened;  // tray commands the call sends
    std::uint64_t trays_closed;
};

struct Case {
    calls::ResolvedExport export_;
    calls::Arguments arguments;
    Expected expected;
};

// Argument sets for every export, drawn from the interesting values (rows,
// ties, NaNs, values that do not fit) and from random ones, each case with
// its single-threaded result.
std::vector<Case> make_cases(const std::vector<calls::ResolvedExport> &exports, std::mt19937_64 &random,
                             std::size_t sets_per_export);

// The tray commands sent so far, by every thread.
struct TrayCounts {
    std::uint64_t opened;
    std::uint64_t closed;
};
TrayCounts tray_counts();

}  // namespace redivu::stress
