// Call cost of every export against its floor, allocations per call, and
// resident memory over a long run of copies.
//
//   bench_exports [Google Benchmark flags, e.g. --benchmark_min_time=0.5]
//
// Exits non-zero when any export allocated or memory grew after the first
// pass over the copy ring; the timings are figures, not pass/fail.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "tests/measurements/bench/bench_cases.h"
#include "tests/measurements/bench/resident_memory.h"
#include "tests/measurements/bench/summary_reporter.h"

namespace {

constexpr std::uint64_t kCopiesForMemory = 10000000;

// False when an export of the export list cannot be timed.
bool register_all() {
    bool all = true;
    for (const auto cases : {redivu::bench::floor_cases(), redivu::bench::export_cases()}) {
        for (const redivu::bench::BenchCase &c : cases) {
            if (!c.loop) {
                std::printf("FAILED: %s\n", c.label.c_str());
                all = false;
                continue;
            }
            benchmark::RegisterBenchmark(c.label.c_str(), c.loop)->Unit(benchmark::kNanosecond);
        }
    }
    return all;
}

}  // namespace

int main(int argc, char **argv) {
    const bool memory_steady = redivu::bench::report_copy_memory(kCopiesForMemory);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
    if (!register_all()) return EXIT_FAILURE;
    redivu::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int allocating = reporter.print_summary();
    benchmark::Shutdown();

    if (!memory_steady) std::printf("FAILED: resident memory grew after the ring was touched\n");
    if (allocating != 0) std::printf("FAILED: %d exports allocated\n", allocating);
    return memory_steady && allocating == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
