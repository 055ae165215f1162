/*
 * Builds the two lists of things to time, the floors and the cases of the exports. For each export
 * the expectation model tells what a call on a given channel reaches, and that decides which
 * channels are worth timing, the floor to compare with and the goal. A type-erased Loop then
 * carries the typed call and its arguments to the benchmark, where timed runs it and sets the
 * allocation counters. The shared object has to be in the process before the export list is first
 * asked for.
 */
#include "tests/measurements/bench/bench_cases.h"

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "apparatus/platform/platform.h"
#include "tests/measurements/bench/allocation_counter.h"
#include "tests/measurements/bench/floor_library.h"
#include "tests/support/calls/export_calls.h"
#include "tests/support/model/expectation_model.h"

namespace redivu::bench {
namespace {

// Channels tried on each channel operation: of these, every one that reaches
// a live service not reached yet, the first with a row of its own and the
// first on the default row. Output channel 0 commands the CD drive: never timed.
constexpr std::int32_t kCandidateChannels[] = {0, 1, 2, 3, 4, 5, 6, 7};
// The value written: an int32 5 or a double 2.0, by the parameter's type.
constexpr calls::Argument kValueWritten{5, 2.0};

// Times function(arguments...) and records the allocations made in the loop.
// The callee sits in another shared object and is reached through its
// address, so no call can be folded away.
template <typename Function, typename Arguments>
void timed(benchmark::State &state, Function function, const Arguments &arguments) {
    // Both snapshots lie outside the loop and cover the whole process, so an allocation made by
    // another thread in the meantime would be charged to this call as well.
    const AllocationCounts before = allocation_counts();
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::apply(function, arguments));
    }
    const AllocationCounts after = allocation_counts();
    const double calls = static_cast<double>(state.iterations());
    // An average over the iterations: 1000 calls of which 10 allocated once through malloc give
    // 0.01, so a rare allocation still shows as non-zero.
    state.counters[kNewPerCall] = static_cast<double>(after.operator_new - before.operator_new) / calls;
    state.counters[kMallocPerCall] = static_cast<double>(after.malloc_family - before.malloc_family) / calls;
}

// The function pointer and the arguments are captured by value, because the loop runs long after
// the locals of its maker are gone.
template <typename R, typename... P>
Loop loop_of(R (*function)(P...), std::tuple<P...> arguments) {
    return [function, arguments](benchmark::State &state) { timed(state, function, arguments); };
}

template <clockid_t Clock>
int read_clock() {
    timespec now;
    clock_gettime(Clock, &now);
    benchmark::DoNotOptimize(now);
    return 0;
}

// Each label starts with the seven characters "floor: ", which the summary cuts off when it prints
// the service floors. The bare call is timed in three signatures, of which the summary keeps the
// cheapest.
std::vector<BenchCase> make_floors() {
    return {
        {"floor: empty export (int)", loop_of(floor_int_to_int, std::tuple{4}), Floor::bare_call, Goal::floor_itself},
        {"floor: empty export (double)", loop_of(floor_double_to_double, std::tuple{4.0}), Floor::bare_call,
         Goal::floor_itself},
        {"floor: empty export ()", loop_of(floor_none_to_text, std::tuple{}), Floor::bare_call, Goal::floor_itself},
        {"floor: clock_gettime(CLOCK_REALTIME)", loop_of(read_clock<CLOCK_REALTIME>, std::tuple{}),
         Floor::realtime_clock, Goal::floor_itself},
        {"floor: clock_gettime(CLOCK_BOOTTIME)", loop_of(read_clock<CLOCK_BOOTTIME>, std::tuple{}), Floor::boot_clock,
         Goal::floor_itself},
        {"floor: Caps Lock read (platform layer)", loop_of(platform::verrmaj, std::tuple{}), Floor::caps_lock,
         Goal::floor_itself},
    };
}

// Which export is called is known at run time, but a direct call needs its signature at compile
// time. with_function_type bridges the two by handing the lambda a type that carries the
// convention, the result and the parameters of the row.
Loop loop_of_export(const calls::ResolvedExport &e, const calls::Arguments &arguments) {
    return calls::with_function_type(
        *e.row, [&]<export_list::Convention c, typename R, typename... P>(export_list::FunctionType<c, R, P...> type) {
            const auto function = reinterpret_cast<typename decltype(type)::Pointer>(e.address);
            return [&]<std::size_t... I>(std::index_sequence<I...>) {
                return loop_of(function, std::tuple<P...>{calls::argument_as<P>(arguments[I])...});
            }
            (std::index_sequence_for<P...>{});
        });
}

// Both clock services share one floor, since each rests on the same realtime clock; a call that
// reaches no live service is compared with the bare call.
Floor floor_of(expect::Service service) {
    switch (service) {
        case expect::Service::tick_count: return Floor::boot_clock;
        case expect::Service::clock_second:
        case expect::Service::clock_millisecond: return Floor::realtime_clock;
        case expect::Service::caps_lock: return Floor::caps_lock;
        case expect::Service::none: break;
    }
    return Floor::bare_call;
}

BenchCase case_of(const calls::ResolvedExport &e, const calls::Arguments &arguments, const model::Expected &expected,
                  const char *row) {
    // The summary finds a measurement by this label, so two cases must not end up with the same
    // one.
    std::string label = calls::describe(*e.row, arguments);
    if (row != nullptr) label += std::string(" ") + row;
    Goal goal = Goal::computed;
    // The service is tested before the result type: a live reading handed back as a text copy is
    // held to the live-read goal and gets no " copy" in its label.
    if (expected.service != expect::Service::none) {
        goal = Goal::live_read;
    } else if (e.row->result == export_list::Result::text_copy) {
        goal = Goal::copy;
        label += " copy";
    }
    return {label, loop_of_export(e, arguments), floor_of(expected.service), goal};
}

// The cases of one export: see kCandidateChannels.
void add_export_cases(const calls::ResolvedExport &e, std::vector<BenchCase> &cases) {
    const model::ExportModel model(*e.row);
    if (e.row->parameter_count == 0) {
        cases.push_back(case_of(e, {}, model.expected({}), nullptr));
        return;
    }
    std::vector<expect::Service> services_seen;
    bool numbered_row_seen = false;
    bool default_row_seen = false;
    for (const std::int32_t k : kCandidateChannels) {
        const calls::Arguments arguments{calls::Argument{k, static_cast<double>(k)}, kValueWritten};
        const model::Expected expected = model.expected(arguments);
        // A channel the model expects to act on the CD tray is dropped before a loop is made for
        // it, so the benchmark cannot run it thousands of times.
        if (expected.tray != expect::Tray::none) continue;
        const char *row = nullptr;
        // Keeps one case per live service, one numbered row and one default row. If channels 0 and
        // 1 both reach named rows without a service, 0 is timed and 1 is skipped.
        if (expected.service != expect::Service::none) {
            const bool seen =
                std::find(services_seen.begin(), services_seen.end(), expected.service) != services_seen.end();
            if (seen) continue;
            services_seen.push_back(expected.service);
            row = model::service_name(expected.service);
        } else if (!model::name_of(model.kind(), k).empty()) {
            if (numbered_row_seen) continue;
            numbered_row_seen = true;
        } else {
            if (default_row_seen) continue;
            default_row_seen = true;
            row = "default row";
        }
        cases.push_back(case_of(e, arguments, expected, row));
    }
}

std::vector<BenchCase> make_export_cases() {
    std::vector<BenchCase> cases;
    // RTLD_NOLOAD loads nothing and gives a handle only to an object already in the process, so
    // the addresses resolved belong to the copy in use.
    void *library = dlopen(REDIVU_SHARED_OBJECT, RTLD_NOW | RTLD_NOLOAD);
    for (const calls::ResolvedExport &e : calls::resolve_all(library)) {
        if (e.address == nullptr || !model::ExportModel(*e.row).understood()) {
            // The null loop marks an export that cannot be timed: register_all prints its label as
            // a failure, and main then exits before running a benchmark.
            cases.push_back({std::string(e.row->name) + " (not exported, or no expectation model)", nullptr,
                             Floor::bare_call, Goal::computed});
            continue;
        }
        add_export_cases(e, cases);
    }
    return cases;
}

}  // namespace

std::span<const BenchCase> floor_cases() {
    // Built on the first call and kept until the process ends, so the spans stay valid and
    // registration and summary work from the same labels.
    static const std::vector<BenchCase> cases = make_floors();
    return cases;
}

std::span<const BenchCase> export_cases() {
    static const std::vector<BenchCase> cases = make_export_cases();
    return cases;
}

}  // namespace redivu::bench
