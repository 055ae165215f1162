// Google Benchmark's console output, then one table that sets every export
// beside its floor and its goal, and the allocations each call made.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace redivu::bench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;

    // Prints the table; returns the number of exports that allocated.
    int print_summary() const;

private:
    struct Measured {
        double ns_per_call;
        double new_per_call;
        double malloc_per_call;
    };
    std::map<std::string, Measured> measured_;
};

}  // namespace redivu::bench
