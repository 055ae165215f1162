/*
 * Calls an export through a bare address by rebuilding its C type from its row in the export list.
 * Addresses come from resolve_all, arguments can come from channel_argument_sets, and call turns
 * whatever comes back into one Outcome. describe writes the same arguments as text.
 */
#include "tests/support/calls/export_calls.h"

#include <dlfcn.h>

#include <bit>
#include <cstdio>

#include "tests/support/model/expectations.h"

namespace redivu::calls {

Outcome outcome_of(double value) { return {std::bit_cast<std::uint64_t>(value), nullptr}; }
// The step through uint32_t zero-extends, so -1 gives 0x00000000FFFFFFFF; widening it directly
// would fill the upper half with ones.
Outcome outcome_of(std::int32_t value) { return {static_cast<std::uint32_t>(value), nullptr}; }
Outcome outcome_of(const char *text) { return {0, text}; }

Outcome call(const Export &e, Address address, const Arguments &arguments) {
    return with_function_type(
        e, [&]<export_list::Convention c, typename R, typename... P>(export_list::FunctionType<c, R, P...> type) {
            const auto function = reinterpret_cast<typename decltype(type)::Pointer>(address);
            return [&]<std::size_t... I>(std::index_sequence<I...>) {
                return outcome_of(function(argument_as<P>(arguments[I])...));
            }
            (std::index_sequence_for<P...>{});
        });
}

std::string describe(const Export &e, const Arguments &arguments) {
    std::string text(e.name);
    text += '(';
    for (std::size_t i = 0; i < e.parameter_count; ++i) {
        char argument[48];
        if (e.parameters[i] == Parameter::int32) {
            std::snprintf(argument, sizeof argument, "%d", arguments[i].integer);
        } else {
            // Seventeen significant digits tell different finite doubles apart, and the longest
            // such text, 24 characters, fits the buffer.
            std::snprintf(argument, sizeof argument, "%.17g", arguments[i].real);
        }
        if (i > 0) text += ", ";
        text += argument;
    }
    return text + ')';
}

std::vector<ResolvedExport> resolve_all(void *handle) {
    std::vector<ResolvedExport> resolved;
    for (const Export &e : export_list::kExports) {
        const std::string name(e.name);
        // On Linux dlsym takes a null handle as RTLD_DEFAULT and would search the whole process,
        // so a failed dlopen gives null addresses here instead.
        resolved.push_back({&e, handle == nullptr ? nullptr : dlsym(handle, name.c_str())});
    }
    return resolved;
}

std::vector<Arguments> channel_argument_sets(std::span<const Argument> values,
                                             std::span<const Argument> values_on_double_channels) {
    std::vector<Arguments> sets;
    for (const std::int32_t k : expect::kRepresentativeChannels) {
        // Both members carry the channel, so the set serves an int32 and a double parameter alike.
        for (const Argument &value : values) sets.push_back({Argument{k, static_cast<double>(k)}, value});
    }
    for (const expect::DoubleChannelRow &row : expect::kDoubleChannels) {
        for (const Argument &value : values_on_double_channels) {
            sets.push_back({Argument{row.selects, row.channel}, value});
        }
    }
    return sets;
}

std::vector<ResolvedExport> resolve_in_this_program() { return resolve_all(dlopen(nullptr, RTLD_NOW)); }

}  // namespace redivu::calls
