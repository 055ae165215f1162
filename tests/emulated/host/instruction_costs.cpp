/*
 * Measures the average number of instructions and allocations per call for each export in the
 * list. measure_instruction_costs makes warm-up calls, then sums the measured ones; measured_call
 * picks the call helper and argument builder that fit the host's DLL. One host serves the whole
 * list, so library state carries over from one export to the next.
 */
#include "tests/emulated/host/instruction_costs.h"

namespace redivu::emulated {
namespace {

// The first parameter gets 5 and any later one 1, so a two-parameter export is called with (5, 1).
constexpr std::int32_t kDefaultRowChannel = 5;
constexpr std::int32_t kWrittenValue = 1;

}  // namespace

Arguments typical_arguments(const export_list::Export &signature) {
    Arguments arguments;
    for (std::size_t i = 0; i < signature.parameter_count; ++i) {
        const std::int32_t value = i == 0 ? kDefaultRowChannel : kWrittenValue;
        if (signature.parameters[i] == export_list::Parameter::int32) {
            arguments.i32(value);
        } else {
            // The integer converts to a double, so an export taking doubles gets 5.0 and works on
            // the same channel as its int32 form.
            arguments.f64(value);
        }
    }
    return arguments;
}

// Must choose the same values as typical_arguments, or the figures of the different machines could
// no longer be compared.
RegisterArguments typical_register_arguments(const export_list::Export &signature) {
    RegisterArguments arguments;
    for (std::size_t i = 0; i < signature.parameter_count; ++i) {
        const std::int32_t value = i == 0 ? kDefaultRowChannel : kWrittenValue;
        if (signature.parameters[i] == export_list::Parameter::int32) {
            arguments.i32(value);
        } else {
            arguments.f64(value);
        }
    }
    return arguments;
}

namespace {

struct MeasuredCall {
    std::uint64_t instructions;
    std::uint64_t allocations;
};

MeasuredCall measured_call(EmulatedHost &host, const export_list::Export &signature) {
    const std::string name(signature.name);
    if (host.is_arm64()) {
        const Arm64Outcome outcome = host.call_arm64(name, typical_register_arguments(signature));
        return {outcome.instructions, outcome.allocations};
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
        // The results are dropped, which keeps work done only on first calls out of the average.
        for (int i = 0; i < kCostWarmUpCalls; ++i) measured_call(host, signature);
        std::uint64_t instructions = 0;
        std::uint64_t allocations = 0;
        for (int i = 0; i < kCostMeasuredCalls; ++i) {
            const MeasuredCall call = measured_call(host, signature);
            instructions += call.instructions;
            allocations += call.allocations;
        }
        // The cast comes before the division so that fractions survive: one allocation in several
        // calls would otherwise become 0.
        costs.push_back({std::string(signature.name), static_cast<double>(instructions) / kCostMeasuredCalls,
                         static_cast<double>(allocations) / kCostMeasuredCalls});
    }
    return costs;
}

}  // namespace redivu::emulated
