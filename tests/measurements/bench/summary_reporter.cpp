/*
 * Gathers the benchmark's runs into one figure per label and sets the exports against their
 * floors. ReportRuns is called while the benchmarks run: it passes the runs on to the console and
 * folds them into measured_. Once they are over, print_summary derives the floors from measured_,
 * prints a table row for each export measured and returns how many of them allocated.
 */
#include "tests/measurements/bench/summary_reporter.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "tests/measurements/bench/bench_cases.h"

namespace redivu::bench {
namespace {

// goal_text spells these limits out by hand for the table, so a change here needs the same change
// there.
constexpr double kLiveReadRatio = 1.3;
constexpr double kComputedExtraNs = 3.0;
constexpr double kCopyExtraNs = 10.0;

const char *goal_text(Goal goal) {
    switch (goal) {
        case Goal::live_read: return "<= 1.3x";
        case Goal::computed: return "<= +3 ns";
        case Goal::copy: return "<= +10 ns";
        case Goal::floor_itself: break;
    }
    return "";
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run> &runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        // Aggregate runs such as the mean or median of the repetitions are left out, so that the
        // minimum below is taken over real measurements.
        if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
        const auto counter = [&run](const char *name) {
            const auto found = run.counters.find(name);
            return found == run.counters.end() ? 0.0 : found->second.value;
        };
        // The fastest repetition, in CPU time: the machine's other load
        // only ever adds to a figure.
        const Measured m{run.GetAdjustedCPUTime(), counter(kNewPerCall), counter(kMallocPerCall)};
        // The key is the name given at registration, which is the case's label; print_summary
        // looks it up by that.
        const auto [found, fresh] = measured_.try_emplace(run.run_name.function_name, m);
        // Time keeps the lowest figure but allocations the highest, so one allocating repetition
        // is enough to show. Runs of 5.2 ns with 0 and 4.9 ns with 0.01 end as 4.9 ns with 0.01.
        if (!fresh) {
            found->second.ns_per_call = std::min(found->second.ns_per_call, m.ns_per_call);
            found->second.new_per_call = std::max(found->second.new_per_call, m.new_per_call);
            found->second.malloc_per_call = std::max(found->second.malloc_per_call, m.malloc_per_call);
        }
    }
}

int SummaryReporter::print_summary() const {
    const auto ns_of = [this](const char *label) {
        const auto found = measured_.find(label);
        // A benchmark that was not run, for instance because a filter left it out, has no figure
        // and yields NaN.
        return found == measured_.end() ? std::numeric_limits<double>::quiet_NaN() : found->second.ns_per_call;
    };
    // The bare call is the cheapest of the empty exports; each service
    // floor is the service alone.
    std::map<Floor, double> floor_ns;
    floor_ns[Floor::bare_call] = std::numeric_limits<double>::infinity();
    for (const BenchCase &floor : floor_cases()) {
        const double ns = ns_of(floor.label.c_str());
        if (floor.floor == Floor::bare_call) {
            // The order of the arguments matters: std::min returns its first one when the
            // comparison with NaN is false, so a floor that was not measured leaves the minimum as
            // it was.
            floor_ns[Floor::bare_call] = std::min(floor_ns[Floor::bare_call], ns);
        } else {
            floor_ns[floor.floor] = ns;
        }
    }
    const double bare = floor_ns[Floor::bare_call];

    std::printf(
        "\n| export (arguments) | ns/call | floor ns | over floor ns | ratio | goal | met | allocations/call |\n");
    std::printf("|---|---:|---:|---:|---:|---|---|---:|\n");
    int allocating = 0;
    int missed = 0;
    for (const BenchCase &c : export_cases()) {
        const auto found = measured_.find(c.label);
        // Exports that were not run get no row and count neither as missed nor as allocating.
        if (found == measured_.end()) continue;
        const Measured &m = found->second;
        // With a bare call of 2 ns and a service of 20 ns, a live read has a floor of 22 ns and
        // meets its goal up to 28.6 ns, while a computed result may take 5 ns. If the service
        // floor is NaN, so is the ratio, and the row says NO.
        const double floor = c.floor == Floor::bare_call ? bare : floor_ns[c.floor] + bare;
        const double over = m.ns_per_call - floor;
        const double ratio = m.ns_per_call / floor;
        bool met = false;
        switch (c.goal) {
            case Goal::live_read: met = ratio <= kLiveReadRatio; break;
            case Goal::computed: met = over <= kComputedExtraNs; break;
            case Goal::copy: met = over <= kCopyExtraNs; break;
            case Goal::floor_itself: met = true; break;
        }
        // An allocation through the replaced operator new is in both figures, so the sum can count
        // it twice; what decides below is whether it is zero.
        const double allocations = m.new_per_call + m.malloc_per_call;
        if (allocations != 0.0) ++allocating;
        if (!met) ++missed;
        std::printf("| %s | %.2f | %.2f | %+.2f | %.2f | %s | %s | %.3g |\n", c.label.c_str(), m.ns_per_call, floor,
                    over, ratio, goal_text(c.goal), met ? "yes" : "NO", allocations);
    }
    std::printf("\nFloors: bare call %.2f ns", bare);
    for (const BenchCase &floor : floor_cases()) {
        if (floor.floor == Floor::bare_call) continue;
        // Skips the "floor: " that the label starts with.
        std::printf("; %s %.2f ns", floor.label.c_str() + 7, ns_of(floor.label.c_str()));
    }
    std::printf(
        ".\nFigures are CPU time per call, the fastest repetition. Live reads are held to\n"
        "their service + one bare call, the others to the bare call.\n");
    std::printf("Goals missed: %d. Exports that allocated: %d.\n", missed, allocating);
    // Missed goals are printed but not returned: main bases its exit status on allocations and
    // memory, not on timings.
    return allocating;
}

}  // namespace redivu::bench
