// One export called through the observer, with its arguments packed the way the
// machine passes them and its result read from where the convention puts it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "exports/export_list.h"
#include "tests/hosts/wine/call_observer.h"
#include "tests/support/floating_point/hostile_floating_point.h"

namespace redivu::wine {

using export_list::Export;
using export_list::Parameter;
using export_list::Result;
using hostile::FloatingPointState;

// An argument by its bits: an int32 in the low half, or a double's pattern.
struct Argument {
    std::uint64_t bits;
};
Argument int_argument(std::int32_t value);
Argument real_argument(double value);
Argument real_bits_argument(std::uint64_t bits);

// What came back, comparable across calls: integers by value, doubles by
// bits, texts by their bytes and the count stored before them.
struct ReturnedValue {
    Result kind{};
    std::int32_t integer = 0;
    std::uint64_t real_bits = 0;
    std::string text;
    std::uint32_t text_count = 0;

    bool operator==(const ReturnedValue &) const = default;
};
std::ostream &operator<<(std::ostream &out, const ReturnedValue &value);

struct ObservedCall {
    ObserverFrame frame;
    ReturnedValue value;
};

// Calls `row` (resolved by name) with the arguments its parameters take,
// under `state`, `misalignment` bytes below a 16-byte boundary (32-bit).
ObservedCall observe_export(const Export &row, Argument first, Argument second, const FloatingPointState &state,
                            std::uint32_t misalignment = 0);

// Values put in the callee-saved registers before each observed call.
inline constexpr std::uint64_t kPreservedMarkers[2] = {0x5EB05EB0, 0x51E551E5};

}  // namespace redivu::wine
