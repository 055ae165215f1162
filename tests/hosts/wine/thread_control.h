// Whether this platform runs threads of one process at the same time at all.
// A CPU emulator may not: 32-bit Wine on qemu crashes or hangs as soon as two
// threads run together, with or without the library. launch.sh first runs
// the program with kThreadControlOption: the same number of threads as the
// threads test, doing plain integer work, no library calls. When that fails,
// a failing threads test would say nothing about the library, and launch.sh
// leaves it out, saying so.
#pragma once

namespace redivu::wine {

inline constexpr int kTestThreads = 8;

inline constexpr char kThreadControlOption[] = "--thread-control";

// Runs kTestThreads threads of integer work; 0 when all of them finished.
int run_thread_control();

}  // namespace redivu::wine
