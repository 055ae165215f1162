#include "tests/emulated/host/instruction_costs.h"

namespace redivu::emulated {
namespace {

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
            arguments.f64(value);
        }
    }
    return arguments;
}

std::vector<ExportCost> measure_instruction_costs(EmulatedHost &host) {
    std::vector<ExportCost> costs;
    for (const export_list::Export &signature : export_list::kExports) {
        const std::string name(signature.name);
        const Arguments arguments = typical_arguments(signature);
        for (int i = 0; i < kCostWarmUpCalls; ++i) host.call(name, arguments);
        std::uint64_t instructions = 0;
        std::uint64_t allocations = 0;
        for (int i = 0; i < kCostMeasuredCalls; ++i) {
            const CallOutcome outcome = host.call(name, arguments);
            instructions += outcome.instructions;
            allocations += outcome.allocations;
        }
        costs.push_back({name, static_cast<double>(instructions) / kCostMeasuredCalls,
                         static_cast<double>(allocations) / kCostMeasuredCalls});
    }
    return costs;
}

}  // namespace redivu::emulated
