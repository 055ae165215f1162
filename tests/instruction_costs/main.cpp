// Usage: redivu_instruction_costs [path/to/redivu_syst_Kv.dll]
// Prints a Markdown table: per export, the instructions executed per call in
// the emulated host (the 32-bit DLL by default; an ARM64 DLL runs on the
// host's ARM64 machine) and the allocator calls per call, after warm-up.
#include <cstdio>
#include <exception>

#include "tests/emulated/host/emulated_host.h"
#include "tests/emulated/host/instruction_costs.h"

int main(int argc, char **argv) {
    const char *dll = argc > 1 ? argv[1] : REDIVU_WIN32_DLL;
    try {
        redivu::emulated::EmulatedHost host(dll);
        std::printf("| export | instructions per call | allocations per call |\n|---|---:|---:|\n");
        for (const auto &cost : redivu::emulated::measure_instruction_costs(host)) {
            std::printf("| `%s` | %g | %g |\n", cost.name.c_str(), cost.instructions_per_call,
                        cost.allocations_per_call);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "redivu_instruction_costs: %s\n", error.what());
        return 1;
    }
    return 0;
}
