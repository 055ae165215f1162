#include "tools/probe/export_check.h"

#include <functional>

#include "redivu_syst_Kv.h"
#include "tools/probe/number_format.h"

namespace redivu::probe {
namespace {

// Input 1 is the UTC second: reading it has no effect anywhere.
constexpr std::int32_t kReadChannel = 1;
constexpr std::int32_t kNameChannel = 0;
// Output 1 of both kinds is fictive; output 0 drives the tray.
constexpr std::int32_t kHarmlessOutputChannel = 1;
constexpr std::int32_t kTrayOutputChannel = 0;
// Written to every output: on the tray channel it means "closed".
constexpr std::int32_t kWrittenValue = 0;

std::string describe_argument(std::int32_t value) { return std::to_string(value); }
std::string describe_argument(double value) { return format_double_argument(value); }

template <typename... Args>
std::string describe_call(const char *name, Args... args) {
    const std::string arguments[] = {describe_argument(args)..., ""};
    std::string call = std::string(name) + "(";
    for (std::size_t i = 0; i + 1 < std::size(arguments); ++i) call += (i == 0 ? "" : ", ") + arguments[i];
    return call + ")";
}

struct ExportProbe {
    const char *name;
    std::function<void(void *, CheckedExport &)> call;
};

// A probe that casts the export to its type from the public header and
// calls it with `args`, which must have exactly the parameter types.
template <typename Function, typename... Args>
ExportProbe probe(const char *name, Args... args) {
    return {name, [name, args...](void *address, CheckedExport &entry) {
                const auto function = reinterpret_cast<Function>(address);
                entry.call = describe_call(name, args...);
                entry.result = to_call_result(function(args...));
            }};
}

std::vector<ExportProbe> export_probes(std::int32_t output) {
    const std::int32_t read = kReadChannel;
    const std::int32_t named = kNameChannel;
    const std::int32_t value = kWrittenValue;
    const double read_as_double = kReadChannel;
    const double named_as_double = kNameChannel;
    const double output_as_double = output;
    const double value_as_double = kWrittenValue;
    // Ordinal order, as in the module definition.
    return {
        probe<decltype(&::cdetail)>("cdetail"),
        probe<decltype(&::cea)>("cea", read),
        probe<decltype(&::cead)>("cead", read),
        probe<decltype(&::ceadouble)>("ceadouble", read_as_double),
        probe<decltype(&::ceb)>("ceb", read),
        probe<decltype(&::cebdouble)>("cebdouble", read_as_double),
        probe<decltype(&::cnea)>("cnea", named),
        probe<decltype(&::cnead)>("cnead", named),
        probe<decltype(&::cneadouble)>("cneadouble", named_as_double),
        probe<decltype(&::cneb)>("cneb", named),
        probe<decltype(&::cnebdouble)>("cnebdouble", named_as_double),
        probe<decltype(&::cnsa)>("cnsa", named),
        probe<decltype(&::cnsad)>("cnsad", named),
        probe<decltype(&::cnsadouble)>("cnsadouble", named_as_double),
        probe<decltype(&::cnsb)>("cnsb", named),
        probe<decltype(&::cnsbdouble)>("cnsbdouble", named_as_double),
        probe<decltype(&::csa)>("csa", output, value),
        probe<decltype(&::csad)>("csad", output, value_as_double),
        probe<decltype(&::csadouble)>("csadouble", output_as_double, value_as_double),
        probe<decltype(&::csb)>("csb", output, value),
        probe<decltype(&::csbdouble)>("csbdouble", output_as_double, value_as_double),
        probe<decltype(&::ctitre)>("ctitre"),
        probe<decltype(&::stddetail)>("stddetail"),
        probe<decltype(&::stdea)>("stdea", read),
        probe<decltype(&::stdead)>("stdead", read),
        probe<decltype(&::stdeadouble)>("stdeadouble", read_as_double),
        probe<decltype(&::stdeb)>("stdeb", read),
        probe<decltype(&::stdebdouble)>("stdebdouble", read_as_double),
        probe<decltype(&::stdnea)>("stdnea", named),
        probe<decltype(&::stdnead)>("stdnead", named),
        probe<decltype(&::stdneadouble)>("stdneadouble", named_as_double),
        probe<decltype(&::stdneb)>("stdneb", named),
        probe<decltype(&::stdnebdouble)>("stdnebdouble", named_as_double),
        probe<decltype(&::stdnsa)>("stdnsa", named),
        probe<decltype(&::stdnsad)>("stdnsad", named),
        probe<decltype(&::stdnsadouble)>("stdnsadouble", named_as_double),
        probe<decltype(&::stdnsb)>("stdnsb", named),
        probe<decltype(&::stdnsbdouble)>("stdnsbdouble", named_as_double),
        probe<decltype(&::stdsa)>("stdsa", output, value),
        probe<decltype(&::stdsad)>("stdsad", output, value_as_double),
        probe<decltype(&::stdsadouble)>("stdsadouble", output_as_double, value_as_double),
        probe<decltype(&::stdsb)>("stdsb", output, value),
        probe<decltype(&::stdsbdouble)>("stdsbdouble", output_as_double, value_as_double),
        probe<decltype(&::stdtitre)>("stdtitre"),
    };
}

}  // namespace

std::size_t CheckReport::found_count() const {
    std::size_t found = 0;
    for (const CheckedExport &entry : exports) found += entry.found ? 1 : 0;
    return found;
}

std::vector<std::string> CheckReport::missing_names() const {
    std::vector<std::string> missing;
    for (const CheckedExport &entry : exports) {
        if (!entry.found) missing.push_back(entry.name);
    }
    return missing;
}

CheckReport run_check(const DynamicLibrary &library, const std::string &library_path, bool allow_tray) {
    CheckReport report;
    report.library = library_path;
    report.tray_allowed = allow_tray;
    for (const ExportProbe &export_probe : export_probes(allow_tray ? kTrayOutputChannel : kHarmlessOutputChannel)) {
        CheckedExport entry;
        entry.name = export_probe.name;
        void *address = library.symbol(export_probe.name);
        entry.found = address != nullptr;
        if (entry.found) export_probe.call(address, entry);
        report.exports.push_back(std::move(entry));
    }
    return report;
}

}  // namespace redivu::probe
