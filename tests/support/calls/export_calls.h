// Calls any export of the export list through its address, with the C type
// its row gives it (exports/export_function_types.h), so that a suite covers
// every export, a new one included, without naming them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "exports/export_function_types.h"

namespace redivu::calls {

using export_list::Export;
using export_list::Parameter;
using export_list::Result;
using export_list::with_function_type;

inline constexpr std::size_t kMaxParameters = std::tuple_size_v<decltype(Export::parameters)>;

// One argument position: an export reads the member its parameter type names.
struct Argument {
    std::int32_t integer = 0;
    double real = 0.0;
};
using Arguments = std::array<Argument, kMaxParameters>;

// Argument sets for the value operations: every representative channel of
// tests/support/model/expectations.h with each value of `values`, then every double
// channel argument there with each value of `values_on_double_channels`.
std::vector<Arguments> channel_argument_sets(std::span<const Argument> values,
                                             std::span<const Argument> values_on_double_channels);

template <typename T>
T argument_as(const Argument &a) {
    if constexpr (std::is_same_v<T, double>) {
        return a.real;
    } else {
        return a.integer;
    }
}

// What a call gave back: the bits of a number (int32 results zero-extended,
// doubles as stored), or the address of a text.
struct Outcome {
    std::uint64_t number_bits = 0;
    const char *text = nullptr;
};

Outcome outcome_of(double value);
Outcome outcome_of(std::int32_t value);
Outcome outcome_of(const char *text);

// The address of an export, as dlsym gives it.
using Address = void *;

Outcome call(const Export &e, Address address, const Arguments &arguments);

// The export's arguments as the call would see them, e.g. "cea(-1)".
std::string describe(const Export &e, const Arguments &arguments);

struct ResolvedExport {
    const Export *row;
    Address address;  // nullptr when the library does not export the name
};

// Every export of the list, looked up by name in a handle from dlopen. A
// program that links the library's code itself finds its exports with
// dlopen(nullptr, ...) when it is linked with its symbols exported.
std::vector<ResolvedExport> resolve_all(void *handle);
std::vector<ResolvedExport> resolve_in_this_program();

}  // namespace redivu::calls
