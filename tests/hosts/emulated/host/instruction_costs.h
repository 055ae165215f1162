// What each export costs in the emulated host once warmed up: instructions
// executed per call and allocator calls per call, for a call on a default row
// (channel 5, value 1), so that no platform service is part of the figure.
// Any of the host's machines: the 32-bit DLL, the ARM64 one, or the x64 one
// (these two import no allocator: their figure is 0 by construction).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exports/export_list.h"
#include "tests/hosts/emulated/host/emulated_host.h"

namespace redivu::emulated {

struct ExportCost {
    std::string name;
    double instructions_per_call;
    double allocations_per_call;
};

inline constexpr int kCostWarmUpCalls = 16;
inline constexpr int kCostMeasuredCalls = 64;

// The arguments of the measured call for `signature`.
Arguments typical_arguments(const export_list::Export &signature);
RegisterArguments typical_register_arguments(const export_list::Export &signature);

std::vector<ExportCost> measure_instruction_costs(EmulatedHost &host);

}  // namespace redivu::emulated
