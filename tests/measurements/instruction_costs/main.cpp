// Usage: redivu_instruction_costs [path/to/redivu_syst_Kv.dll]
//        redivu_instruction_costs path/to/libredivu_syst_Kv.dylib [arm64|x86_64]
// Prints a Markdown table: per export, the instructions executed per call in
// the emulated host (the 32-bit DLL by default; an ARM64 DLL runs on the
// host's ARM64 machine; a Mac library's arm64 slice, or the slice named, on
// the machine of its processor) and the allocator calls per call, after warm-up.
#include <cstdio>
#include <cstring>
#include <exception>

#include "tests/hosts/emulated/host/emulated_host.h"
#include "tests/hosts/emulated/host/instruction_costs.h"

int main(int argc, char **argv) {
    const char *dll = argc > 1 ? argv[1] : REDIVU_WIN32_DLL;
    redivu::emulated::HostOptions options;
    if (argc > 2 && std::strcmp(argv[2], "x86_64") == 0) options.macho_slice = redivu::macho::Cpu::x86_64;
    try {
        redivu::emulated::EmulatedHost host(dll, options);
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
