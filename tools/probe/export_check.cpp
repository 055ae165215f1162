#include "tools/probe/export_check.h"

#include <algorithm>

#include "exports/export_list.h"
#include "redivu_syst_Kv.h"
#include "tools/probe/display.h"

namespace redivu::probe {
namespace {

using export_list::Convention;
using export_list::Export;
using export_list::Parameter;
using export_list::Result;

// The first argument of every export is a channel. Channel 1 of every kind is
// harmless: its inputs read the UTC second and 1, its outputs are fictive.
constexpr std::int32_t kHarmlessChannel = 1;
// Output 0 of both kinds drives the tray.
constexpr std::int32_t kTrayOutputChannel = 0;
// Written to every output: on the tray channel it means "closed".
constexpr std::int32_t kWrittenValue = 0;

std::string describe_argument(std::int32_t value) { return std::to_string(value); }
std::string describe_argument(double value) { return format_double_argument(value); }

// The pointer type of an export from its row: result, convention, parameters.
template <Convention convention, typename Return, typename... Parameters>
struct FunctionPointer;
template <typename Return, typename... Parameters>
struct FunctionPointer<Convention::standard_call, Return, Parameters...> {
    using type = Return(REDIVU_STDCALL *)(Parameters...);
};
template <typename Return, typename... Parameters>
struct FunctionPointer<Convention::c_call, Return, Parameters...> {
    using type = Return(REDIVU_CDECL *)(Parameters...);
};

template <typename Return, typename... Arguments>
void call(void *address, const Export &row, CheckedExport &entry, Arguments... arguments) {
    const std::string described[] = {describe_argument(arguments)..., ""};
    entry.call = std::string(row.name) + "(";
    for (std::size_t i = 0; i + 1 < std::size(described); ++i) entry.call += (i == 0 ? "" : ", ") + described[i];
    entry.call += ")";
    if (row.convention == Convention::standard_call) {
        using Pointer = typename FunctionPointer<Convention::standard_call, Return, Arguments...>::type;
        entry.result = to_call_result(reinterpret_cast<Pointer>(address)(arguments...));
    } else {
        using Pointer = typename FunctionPointer<Convention::c_call, Return, Arguments...>::type;
        entry.result = to_call_result(reinterpret_cast<Pointer>(address)(arguments...));
    }
}

// Adds the row's parameters one at a time, each as the type the row gives it.
template <typename Return, typename... Arguments>
void call_with_row_parameters(void *address, const Export &row, const std::int32_t (&values)[2],
                              CheckedExport &entry, Arguments... arguments) {
    constexpr std::size_t bound = sizeof...(Arguments);
    if constexpr (bound < std::tuple_size_v<decltype(Export::parameters)>) {
        if (bound < row.parameter_count) {
            if (row.parameters[bound] == Parameter::int32) {
                call_with_row_parameters<Return>(address, row, values, entry, arguments..., values[bound]);
            } else {
                call_with_row_parameters<Return>(address, row, values, entry, arguments...,
                                                 static_cast<double>(values[bound]));
            }
            return;
        }
    }
    call<Return>(address, row, entry, arguments...);
}

void call_export(void *address, const Export &row, std::int32_t output_channel, CheckedExport &entry) {
    // Two parameters: an output write (channel, value); one: a read or a name.
    const std::int32_t values[2] = {row.parameter_count == 2 ? output_channel : kHarmlessChannel, kWrittenValue};
    switch (row.result) {
        case Result::real: call_with_row_parameters<double>(address, row, values, entry); break;
        case Result::int32: call_with_row_parameters<std::int32_t>(address, row, values, entry); break;
        case Result::constant_text:
        case Result::text_copy: call_with_row_parameters<const char *>(address, row, values, entry); break;
    }
}

}  // namespace

std::size_t CheckReport::found_count() const {
    return static_cast<std::size_t>(
        std::count_if(exports.begin(), exports.end(), [](const CheckedExport &entry) { return entry.found; }));
}

std::vector<std::string> CheckReport::missing_names() const {
    std::vector<std::string> missing;
    for (const CheckedExport &entry : exports) {
        if (!entry.found) missing.push_back(entry.name);
    }
    return missing;
}

CheckReport run_check(const DynamicLibrary &library, const std::string &library_path, bool allow_tray) {
    std::vector<const Export *> rows;
    for (const Export &row : export_list::kExports) rows.push_back(&row);
    std::sort(rows.begin(), rows.end(), [](const Export *a, const Export *b) { return a->ordinal < b->ordinal; });

    CheckReport report;
    report.library = library_path;
    report.tray_allowed = allow_tray;
    const std::int32_t output_channel = allow_tray ? kTrayOutputChannel : kHarmlessChannel;
    for (const Export *row : rows) {
        CheckedExport entry;
        entry.name = row->name;
        void *address = library.symbol(entry.name.c_str());
        entry.found = address != nullptr;
        if (entry.found) call_export(address, *row, output_channel, entry);
        report.exports.push_back(std::move(entry));
    }
    return report;
}

}  // namespace redivu::probe
