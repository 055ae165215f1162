// What the benchmark times: every export of the export list on each kind of
// row it reaches (each live reading, a numbered row, the default row), the
// floors, and the goal each call is held to.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <span>
#include <string>

namespace redivu::bench {

// The cheapest thing each kind of call can be compared with.
enum class Floor {
    bare_call,       // an empty exported function in a shared object
    realtime_clock,  // clock_gettime(CLOCK_REALTIME): the clock channels
    boot_clock,      // clock_gettime(CLOCK_BOOTTIME): the tick count
    caps_lock,       // the platform layer's Caps Lock read, called directly
};

enum class Goal {
    floor_itself,  // a floor: no goal
    live_read,     // at most 1.3 x (service + bare call)
    computed,      // at most 3 ns over the bare call
    copy,          // at most 10 ns over the bare call
};

using Loop = std::function<void(benchmark::State &)>;

struct BenchCase {
    std::string label;
    Loop loop;  // empty when the export cannot be timed (not found, or no model of it)
    Floor floor;
    Goal goal;
};

std::span<const BenchCase> floor_cases();
std::span<const BenchCase> export_cases();

// Name of the counters every loop sets.
inline constexpr char kNewPerCall[] = "new/call";
inline constexpr char kMallocPerCall[] = "malloc/call";

}  // namespace redivu::bench
