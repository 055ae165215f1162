/*
 * Averages the cost of one call to each entry of the export list. For each signature it builds one
 * fixed set of arguments, in the form the host's machine takes, and repeats the same call: the
 * first rounds are run and dropped, the later ones are summed and divided. One host object serves
 * the whole list in list order.
 */
#include "tests/hosts/emulated/host/instruction_costs.h"

#include "tests/hosts/emulated/host/arguments_from_row.h"

namespace redivu::emulated {
namespace {

constexpr std::int32_t kDefaultRowChannel = 5;
constexpr std::int32_t kWrittenValue = 1;

// Position 0 gives 5 and each later one 1, so positions 0, 1, 2 give 5, 1, 1.
std::int32_t typical_value(std::size_t position) { return position == 0 ? kDefaultRowChannel : kWrittenValue; }

}  // namespace

Arguments typical_arguments(const export_list::Export &signature) {
    return arguments_from_row<Arguments>(signature, typical_value, typical_value);
}

RegisterArguments typical_register_arguments(const export_list::Export &signature) {
    return arguments_from_row<RegisterArguments>(signature, typical_value, typical_value);
}

namespace {

struct MeasuredCall {
    std::uint64_t instructions;
    std::uint64_t allocations;
};

// Chooses the calling convention from the host's machine. The Mach-O test has to come before the
// plain x64 one: a Mac x86_64 host satisfies both and would otherwise be called by the Windows
// convention. What matches no test takes the stack-argument call.
MeasuredCall measured_call(EmulatedHost &host, const export_list::Export &signature) {
    const std::string name(signature.name);
    if (host.is_arm64()) {
        const Arm64Outcome outcome = host.call_arm64(name, typical_register_arguments(signature));
        return {outcome.instructions, outcome.allocations};
    }
    if (host.is_x64() && host.is_macho()) {
        // The Mac library's x86_64 slice: no allocator imported.
        const X64Outcome outcome = host.call_system_v(name, typical_register_arguments(signature));
        return {outcome.instructions, 0};
    }
    if (host.is_x64()) {
        // Its figure of the same default row, to set beside the ARM64 one;
        // the x64 DLL imports no allocator either.
        const X64Outcome outcome = host.call_x64(name, typical_register_arguments(signature));
        return {outcome.instructions, 0};
    }
    const CallOutcome outcome = host.call(name, typical_arguments(signature));
    return {outcome.instructions, outcome.allocations};
}

}  // namespace

std::vector<ExportCost> measure_instruction_costs(EmulatedHost &host) {
    std::vector<ExportCost> costs;
    for (const export_list::Export &signature : export_list::kExports) {
        // These results are discarded, so work an export does only on its first calls stays out of
        // the average.
        for (int i = 0; i < kCostWarmUpCalls; ++i) measured_call(host, signature);
        std::uint64_t instructions = 0;
        std::uint64_t allocations = 0;
        for (int i = 0; i < kCostMeasuredCalls; ++i) {
            const MeasuredCall call = measured_call(host, signature);
            instructions += call.instructions;
            allocations += call.allocations;
        }
        // The sum becomes a double before the division, so fractions survive: 16 allocations over
        // 64 calls give 0.25.
        costs.push_back({std::string(signature.name), static_cast<double>(instructions) / kCostMeasuredCalls,
                         static_cast<double>(allocations) / kCostMeasuredCalls});
    }
    return costs;
}

}  // namespace redivu::emulated
