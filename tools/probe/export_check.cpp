#include "tools/probe/export_check.h"

#include <algorithm>
#include <utility>

#include "exports/export_function_types.h"
#include "tools/probe/display.h"

namespace redivu::probe {
namespace {

using export_list::Convention;
using export_list::Export;

// The first argument of every export is a channel. Channel 1 of every kind is
// harmless: its inputs read the UTC second and 1, its outputs are fictive.
constexpr std::int32_t kHarmlessChannel = 1;
// Output 0 of both kinds drives the tray.
constexpr std::int32_t kTrayOutputChannel = 0;
// Written to every output: on the tray channel it means "closed".
constexpr std::int32_t kWrittenValue = 0;

std::string describe_argument(std::int32_t value) { return std::to_string(value); }
std::string describe_argument(double value) { return format_double_argument(value); }

void call_export(void *address, const Export &row, std::int32_t output_channel, CheckedExport &entry) {
    // Two parameters: an output write (channel, value); one: a read or a name.
    const std::int32_t values[2] = {row.parameter_count == 2 ? output_channel : kHarmlessChannel, kWrittenValue};
    export_list::with_function_type(
        row, [&]<Convention c, typename R, typename... P>(export_list::FunctionType<c, R, P...> type) {
            const auto function = reinterpret_cast<typename decltype(type)::Pointer>(address);
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                const std::string described[] = {describe_argument(static_cast<P>(values[I]))..., ""};
                entry.call = std::string(row.name) + "(";
                for (std::size_t i = 0; i + 1 < std::size(described); ++i) {
                    entry.call += (i == 0 ? "" : ", ") + described[i];
                }
                entry.call += ")";
                entry.result = to_call_result(function(static_cast<P>(values[I])...));
            }
            (std::index_sequence_for<P...>{});
        });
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
