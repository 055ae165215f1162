/*
 * Builds two constant tables of benchmark cases and hands them out as spans. Each row pairs a
 * label with one instantiation of a timing template; the function and its arguments are template
 * parameters, so every loop fits the same plain function pointer and carries no run-time state.
 * When a loop runs, it samples the allocation counts on both sides of the timed calls and leaves
 * the averages per call in the benchmark's counters. The rows hold no measured times: they name
 * the floor to compare with and the goal to apply, and that comparison is left to the caller.
 */
#include "bench/bench_cases.h"

#include <time.h>

#include "apparatus/platform/platform.h"
#include "bench/allocation_counter.h"
#include "bench/floor_library.h"
#include "redivu_syst_Kv.h"

namespace redivu::bench {
namespace {

// Times Function(Arguments...) and records the allocations made in the loop.
// The callee sits in another shared object, so no call can be folded away.
template <auto Function, auto... Arguments>
void timed(benchmark::State &state) {
    // Taken before the loop because the counts are used as a difference: whatever is allocated
    // between the two snapshots is charged to the timed function, so setup code placed after this
    // line would show up in its figures.
    const AllocationCounts before = allocation_counts();
    // The benchmark library starts its clock when this loop begins and stops it when the loop
    // ends, so the snapshots and the counter arithmetic stay outside the measured time.
    for (auto _ : state) {
        // Marks the result as used, so the call's value cannot be dropped. For an export that
        // returns text this covers the pointer; the characters are not read here, so reading them
        // is not part of the time.
        benchmark::DoNotOptimize(Function(Arguments...));
    }
    const AllocationCounts after = allocation_counts();
    // Read after the loop, when the count is complete; before it the count is still zero and would
    // be a divisor of zero below. As a double it keeps fractions: 5 allocations in 1000 calls give
    // 0.005, where integer division would give 0.
    const double calls = static_cast<double>(state.iterations());
    // The counts are subtracted before the conversion to double, so large running totals lose no
    // precision. The counter is a plain value, already divided here; adding the library's
    // per-iteration flag would divide it a second time.
    state.counters[kNewPerCall] = static_cast<double>(after.operator_new - before.operator_new) / calls;
    state.counters[kMallocPerCall] =
        static_cast<double>(after.malloc_family - before.malloc_family) / calls;
}

// The clock is a template parameter rather than an argument, so each clock gives a function
// without parameters that can be timed like an export.
template <clockid_t Clock>
int read_clock() {
    timespec now;
    clock_gettime(Clock, &now);
    // Makes the filled structure count as used, since nothing else reads it.
    benchmark::DoNotOptimize(now);
    // The value carries no information: the timing loop passes each call's result on, which a void
    // function could not supply.
    return 0;
}

// Three rows share the bare-call floor, for an int, a double and no argument, so a lookup by floor
// value can match more than one row. Export limits are relative to these measurements: with a 20
// ns clock and a 2 ns bare call, a live read may take 1.3 x 22 = 28.6 ns and a computed result 5
// ns.
constexpr BenchCase kFloors[] = {
    {"floor: empty export (int)", timed<floor_int_to_int, 4>, Floor::bare_call, Goal::floor_itself},
    {"floor: empty export (double)", timed<floor_double_to_double, 4.0>, Floor::bare_call, Goal::floor_itself},
    {"floor: empty export ()", timed<floor_none_to_text>, Floor::bare_call, Goal::floor_itself},
    {"floor: clock_gettime(CLOCK_REALTIME)", timed<read_clock<CLOCK_REALTIME>>, Floor::realtime_clock, Goal::floor_itself},
    {"floor: clock_gettime(CLOCK_BOOTTIME)", timed<read_clock<CLOCK_BOOTTIME>>, Floor::boot_clock, Goal::floor_itself},
    {"floor: Caps Lock read (platform layer)", timed<platform::verrmaj>, Floor::caps_lock, Goal::floor_itself},
};

// Writes go to channel 1 and the default rows only: channel 0 of either
// output kind sends a command to the CD drive.
constexpr BenchCase kExports[] = {
    {"stdead(0) tick count", timed<stdead, 0>, Floor::boot_clock, Goal::live_read},
    {"stdead(1) UTC second", timed<stdead, 1>, Floor::realtime_clock, Goal::live_read},
    {"stdead(2) UTC millisecond", timed<stdead, 2>, Floor::realtime_clock, Goal::live_read},
    {"stdead(3) Caps Lock", timed<stdead, 3>, Floor::caps_lock, Goal::live_read},
    {"stdead(4) default row", timed<stdead, 4>, Floor::bare_call, Goal::computed},
    {"stdea(0)", timed<stdea, 0>, Floor::boot_clock, Goal::live_read},
    {"stdea(1)", timed<stdea, 1>, Floor::realtime_clock, Goal::live_read},
    {"stdea(2)", timed<stdea, 2>, Floor::realtime_clock, Goal::live_read},
    {"stdea(3)", timed<stdea, 3>, Floor::caps_lock, Goal::live_read},
    {"stdea(4)", timed<stdea, 4>, Floor::bare_call, Goal::computed},
    {"stdnead(0)", timed<stdnead, 0>, Floor::bare_call, Goal::computed},
    {"stdnea(0)", timed<stdnea, 0>, Floor::bare_call, Goal::computed},
    {"stdsad(1, 2.0)", timed<stdsad, 1, 2.0>, Floor::bare_call, Goal::computed},
    {"stdsad(7, 2.0) default row", timed<stdsad, 7, 2.0>, Floor::bare_call, Goal::computed},
    {"stdsa(1, 5)", timed<stdsa, 1, 5>, Floor::bare_call, Goal::computed},
    {"stdnsad(0)", timed<stdnsad, 0>, Floor::bare_call, Goal::computed},
    {"stdnsa(0) copy", timed<stdnsa, 0>, Floor::bare_call, Goal::copy},
    {"stdeb(0) Caps Lock", timed<stdeb, 0>, Floor::caps_lock, Goal::live_read},
    {"stdeb(1)", timed<stdeb, 1>, Floor::bare_call, Goal::computed},
    {"stdneb(0)", timed<stdneb, 0>, Floor::bare_call, Goal::computed},
    {"stdsb(1, 5)", timed<stdsb, 1, 5>, Floor::bare_call, Goal::computed},
    {"stdnsb(0)", timed<stdnsb, 0>, Floor::bare_call, Goal::computed},
    {"stddetail()", timed<stddetail>, Floor::bare_call, Goal::computed},
    {"stdtitre()", timed<stdtitre>, Floor::bare_call, Goal::computed},

    {"cead(0)", timed<cead, 0>, Floor::boot_clock, Goal::live_read},
    {"cead(1)", timed<cead, 1>, Floor::realtime_clock, Goal::live_read},
    {"cead(2)", timed<cead, 2>, Floor::realtime_clock, Goal::live_read},
    {"cead(3)", timed<cead, 3>, Floor::caps_lock, Goal::live_read},
    {"cead(4)", timed<cead, 4>, Floor::bare_call, Goal::computed},
    {"cea(0)", timed<cea, 0>, Floor::boot_clock, Goal::live_read},
    {"cea(1)", timed<cea, 1>, Floor::realtime_clock, Goal::live_read},
    {"cea(2)", timed<cea, 2>, Floor::realtime_clock, Goal::live_read},
    {"cea(3)", timed<cea, 3>, Floor::caps_lock, Goal::live_read},
    {"cea(4)", timed<cea, 4>, Floor::bare_call, Goal::computed},
    {"cnead(0) copy", timed<cnead, 0>, Floor::bare_call, Goal::copy},
    {"cnea(0)", timed<cnea, 0>, Floor::bare_call, Goal::computed},
    {"csad(1, 2.0)", timed<csad, 1, 2.0>, Floor::bare_call, Goal::computed},
    {"csa(1, 5)", timed<csa, 1, 5>, Floor::bare_call, Goal::computed},
    {"cnsad(0) copy", timed<cnsad, 0>, Floor::bare_call, Goal::copy},
    {"cnsa(0) copy of a copy", timed<cnsa, 0>, Floor::bare_call, Goal::copy},
    {"ceb(0) Caps Lock", timed<ceb, 0>, Floor::caps_lock, Goal::live_read},
    {"ceb(1)", timed<ceb, 1>, Floor::bare_call, Goal::computed},
    {"cneb(0) copy", timed<cneb, 0>, Floor::bare_call, Goal::copy},
    {"csb(1, 5)", timed<csb, 1, 5>, Floor::bare_call, Goal::computed},
    {"cnsb(0) copy", timed<cnsb, 0>, Floor::bare_call, Goal::copy},
    {"cdetail() copy, longest text", timed<cdetail>, Floor::bare_call, Goal::copy},
    {"ctitre() copy", timed<ctitre>, Floor::bare_call, Goal::copy},

    {"stdeadouble(0.0)", timed<stdeadouble, 0.0>, Floor::boot_clock, Goal::live_read},
    {"stdeadouble(1.0)", timed<stdeadouble, 1.0>, Floor::realtime_clock, Goal::live_read},
    {"stdeadouble(2.0)", timed<stdeadouble, 2.0>, Floor::realtime_clock, Goal::live_read},
    {"stdeadouble(3.0)", timed<stdeadouble, 3.0>, Floor::caps_lock, Goal::live_read},
    {"stdeadouble(4.0)", timed<stdeadouble, 4.0>, Floor::bare_call, Goal::computed},
    {"stdneadouble(0.0) copy", timed<stdneadouble, 0.0>, Floor::bare_call, Goal::copy},
    {"stdsadouble(1.0, 2.0)", timed<stdsadouble, 1.0, 2.0>, Floor::bare_call, Goal::computed},
    {"stdnsadouble(0.0) copy", timed<stdnsadouble, 0.0>, Floor::bare_call, Goal::copy},
    {"stdebdouble(0.0) Caps Lock", timed<stdebdouble, 0.0>, Floor::caps_lock, Goal::live_read},
    {"stdebdouble(1.0)", timed<stdebdouble, 1.0>, Floor::bare_call, Goal::computed},
    {"stdnebdouble(0.0) copy", timed<stdnebdouble, 0.0>, Floor::bare_call, Goal::copy},
    {"stdsbdouble(1.0, 5.0)", timed<stdsbdouble, 1.0, 5.0>, Floor::bare_call, Goal::computed},
    {"stdnsbdouble(0.0) copy", timed<stdnsbdouble, 0.0>, Floor::bare_call, Goal::copy},

    {"ceadouble(0.0)", timed<ceadouble, 0.0>, Floor::boot_clock, Goal::live_read},
    {"ceadouble(1.0)", timed<ceadouble, 1.0>, Floor::realtime_clock, Goal::live_read},
    {"ceadouble(2.0)", timed<ceadouble, 2.0>, Floor::realtime_clock, Goal::live_read},
    {"ceadouble(3.0)", timed<ceadouble, 3.0>, Floor::caps_lock, Goal::live_read},
    {"ceadouble(4.0)", timed<ceadouble, 4.0>, Floor::bare_call, Goal::computed},
    {"cneadouble(0.0) copy of a copy", timed<cneadouble, 0.0>, Floor::bare_call, Goal::copy},
    {"csadouble(1.0, 2.0)", timed<csadouble, 1.0, 2.0>, Floor::bare_call, Goal::computed},
    {"cnsadouble(0.0) copy of a copy", timed<cnsadouble, 0.0>, Floor::bare_call, Goal::copy},
    {"cebdouble(0.0) Caps Lock", timed<cebdouble, 0.0>, Floor::caps_lock, Goal::live_read},
    {"cebdouble(1.0)", timed<cebdouble, 1.0>, Floor::bare_call, Goal::computed},
    {"cnebdouble(0.0) copy of a copy", timed<cnebdouble, 0.0>, Floor::bare_call, Goal::copy},
    {"csbdouble(1.0, 5.0)", timed<csbdouble, 1.0, 5.0>, Floor::bare_call, Goal::computed},
    {"cnsbdouble(0.0) copy of a copy", timed<cnsbdouble, 0.0>, Floor::bare_call, Goal::copy},
};

}  // namespace

// The span points at a table with static storage, so it stays valid for the whole run, and its
// length follows the array when a row is added.
std::span<const BenchCase> floor_cases() { return kFloors; }
// Rows come in table order. An export is timed only if it has a row, and labels are written by
// hand beside the template arguments, so the two must be changed together.
std::span<const BenchCase> export_cases() { return kExports; }

}  // namespace redivu::bench
