// What the benchmark times: every export with representative arguments, the
// floors, and the goal each export is held to.
#pragma once

#include <benchmark/benchmark.h>

#include <span>

namespace redivu::bench {

// The cheapest thing each kind of call can be compared with.
enum class Floor {
    bare_call,            // an empty exported function in a shared object
    realtime_clock,       // clock_gettime(CLOCK_REALTIME): the clock channels
    boot_clock,           // clock_gettime(CLOCK_BOOTTIME): the tick count
    caps_lock,            // the platform layer's Caps Lock read, called directly
};

enum class Goal {
    floor_itself,         // a floor: no goal
    live_read,            // at most 1.3 x (service + bare call)
    computed,             // at most 3 ns over the bare call
    copy,                 // at most 10 ns over the bare call
};

struct BenchCase {
    const char *label;
    void (*loop)(benchmark::State &);
    Floor floor;
    Goal goal;
};

std::span<const BenchCase> floor_cases();
std::span<const BenchCase> export_cases();

// Name of the counters every loop sets.
inline constexpr char kNewPerCall[] = "new/call";
inline constexpr char kMallocPerCall[] = "malloc/call";

}  // namespace redivu::bench
