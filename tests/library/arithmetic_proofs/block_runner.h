// Runs a check over numbered blocks of work on several threads, each block
// under the next hostile floating-point state, and counts what failed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/support/floating_point/native_floating_point.h"
#include "tests/support/floating_point/x87_fields.h"

namespace redivu::proofs {

struct BlockOutcome {
    std::uint64_t checked = 0;
    std::uint64_t mismatches = 0;
};

// check(block, state) checks one block, running the library under `state`
// (see under_state), and returns what it found.
template <typename Check>
BlockOutcome run_blocks(std::uint64_t block_count, unsigned threads, Check check) {
    const std::vector<hostile::FloatingPointState> states = hostile::native_states();
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> checked{0};
    std::atomic<std::uint64_t> mismatches{0};
    const auto work = [&] {
        for (std::uint64_t block = next++; block < block_count; block = next++) {
            const BlockOutcome outcome = check(block, states[block % states.size()]);
            checked += outcome.checked;
            mismatches += outcome.mismatches;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
    for (std::thread &thread : pool) thread.join();
    return {checked.load(), mismatches.load()};
}

// Runs `body` with `state` in force and the default state back afterwards;
// false (and a line saying why) when the body left an exception flag raised
// or a control bit changed.
template <typename Body>
bool under_state(const hostile::FloatingPointState &state, Body body) {
    const hostile::ControlsLeft left = hostile::run_under(state, body);
    if (left.mxcsr == state.mxcsr && x87::control_bits(left.x87_control) == x87::control_bits(state.x87_control)) {
        return true;
    }
    std::printf("under %s: MXCSR %#x, x87 control %#x afterwards\n", state.name, left.mxcsr, left.x87_control);
    return false;
}

inline unsigned default_threads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace redivu::proofs
