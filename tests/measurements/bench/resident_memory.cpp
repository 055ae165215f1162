/*
 * Checks that text copies settle into a fixed amount of memory. It takes a footprint at the start,
 * after one pass over the copy ring and after all the copies, prints the three as a table, and
 * compares the last two. The first pass is measured apart because touching the ring's pages for
 * the first time is expected to cost memory.
 */
#include "tests/measurements/bench/resident_memory.h"

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "exports/text_copies.h"
#include "redivu_syst_Kv.h"

namespace redivu::bench {
namespace {

// Both figures start at -1, which stays in resident_kib when the status file cannot be opened or
// has no VmRSS line.
struct Footprint {
    long resident_kib;
    long minor_faults;
};

Footprint footprint() {
    Footprint now{-1, -1};
    if (std::FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            // atol skips the blanks after the colon and stops at the unit, so "VmRSS:    5120 kB"
            // gives 5120.
            if (std::strncmp(line, "VmRSS:", 6) == 0) now.resident_kib = std::atol(line + 6);
        }
        std::fclose(status);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The kernel counts faults from the start of the process, so the difference between two
    // footprints is what matters.
    now.minor_faults = usage.ru_minflt;
    return now;
}

void copy_times(std::uint64_t copies) {
    for (std::uint64_t i = 0; i < copies; ++i) benchmark::DoNotOptimize(cdetail());
}

}  // namespace

bool report_copy_memory(std::uint64_t copies) {
    const Footprint start = footprint();
    copy_times(kTextCopySlots);
    const Footprint ring_touched = footprint();
    // The subtraction is unsigned, so copies must be at least kTextCopySlots.
    copy_times(copies - kTextCopySlots);
    const Footprint end = footprint();

    std::printf("Resident memory around %llu calls of cdetail (longest text):\n",
                static_cast<unsigned long long>(copies));
    std::printf("| moment | VmRSS KiB | minor page faults |\n|---|---:|---:|\n");
    std::printf("| before | %ld | %ld |\n", start.resident_kib, start.minor_faults);
    std::printf("| after the first %u copies (ring gone round once) | %ld | %ld |\n", kTextCopySlots,
                ring_touched.resident_kib, ring_touched.minor_faults);
    std::printf("| after all %llu copies | %ld | %ld |\n", static_cast<unsigned long long>(copies), end.resident_kib,
                end.minor_faults);
    // Exact equality with no tolerance: a single extra page fault after the first pass already
    // makes the result false.
    const bool steady = end.resident_kib == ring_touched.resident_kib && end.minor_faults == ring_touched.minor_faults;
    std::printf("Growth after the ring was touched: %ld KiB, %ld page faults.\n\n",
                end.resident_kib - ring_touched.resident_kib, end.minor_faults - ring_touched.minor_faults);
    return steady;
}

}  // namespace redivu::bench
