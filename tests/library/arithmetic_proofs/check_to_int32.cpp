// Usage: check_to_int32 [random_count] [seed] [threads]
//
// to_int32 on its edge families (halves and ties around every power of two,
// ±2^31 and its half-way neighbours, denormals, every power of two, NaN
// payloads, infinities, ±0) and on random_count random doubles (default
// 10^8: half of them any 64 bits, half with an exponent near int32's range),
// each checked against the processor's cvtsd2si in the default state and
// against an integer model written from the definition. The library runs
// under the hostile floating-point states in turn, one per block of values.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "apparatus/arithmetic/conversions.h"
#include "tests/library/arithmetic_proofs/block_runner.h"
#include "tests/support/model/arithmetic_references.h"
#include "tests/support/model/integer_model.h"

namespace {

constexpr std::uint64_t kDefaultRandomCount = 100'000'000;
constexpr std::uint64_t kBlock = 1 << 16;
constexpr int kMismatchesShown = 10;

// Random doubles for one block, the same for a given seed and block.
std::vector<double> random_block(std::uint64_t seed, std::uint64_t block, std::uint64_t count) {
    std::mt19937_64 random(seed ^ (block * 0x9E3779B97F4A7C15ULL));
    std::vector<double> values(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t bits = random();
        if (i % 2 == 1) {
            // Sign and fraction random, exponent from 2^-10 to 2^40.
            const std::uint64_t exponent = 1013 + random() % 51;
            bits = (bits & 0x800FFFFFFFFFFFFFULL) | (exponent << 52);
        }
        values[i] = redivu::reference::from_bits(bits);
    }
    return values;
}

}  // namespace

int main(int argc, char **argv) {
    const std::uint64_t random_count = argc >= 2 ? std::strtoull(argv[1], nullptr, 0) : kDefaultRandomCount;
    const std::uint64_t seed = argc >= 3 ? std::strtoull(argv[2], nullptr, 0) : 20261214;
    const unsigned threads = argc >= 4 ? static_cast<unsigned>(std::atoi(argv[3])) : redivu::proofs::default_threads();
    if (threads == 0) {
        std::fprintf(stderr, "usage: %s [random_count] [seed] [threads]\n", argv[0]);
        return 2;
    }
    const std::vector<double> edges = redivu::reference::to_int32_edge_values();

    std::atomic<int> shown{0};
    const auto check = [&](const std::vector<double> &values, const redivu::hostile::FloatingPointState &state) {
        std::vector<std::int32_t> got(values.size());
        redivu::proofs::BlockOutcome found;
        if (!redivu::proofs::under_state(state, [&] {
                for (std::size_t i = 0; i < values.size(); ++i) got[i] = redivu::to_int32(values[i]);
            })) {
            ++found.mismatches;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::int32_t processor = redivu::reference::to_int32(values[i]);
            const std::int32_t model = redivu::model::model_to_int32(values[i]);
            ++found.checked;
            if (got[i] == processor && got[i] == model) continue;
            ++found.mismatches;
            if (shown++ < kMismatchesShown) {
                std::printf("to_int32(%a) [bits %#018" PRIx64 "] under %s: library %d, processor %d, model %d\n",
                            values[i], redivu::reference::bits_of(values[i]), state.name, got[i], processor, model);
            }
        }
        return found;
    };

    redivu::hostile::say_states_left_out();
    const auto start = std::chrono::steady_clock::now();
    // The edge values under every state, then the random blocks, each
    // under the next state.
    redivu::proofs::BlockOutcome edge_outcome;
    for (const redivu::hostile::FloatingPointState &state : redivu::hostile::native_states()) {
        const redivu::proofs::BlockOutcome o = check(edges, state);
        edge_outcome.checked += o.checked;
        edge_outcome.mismatches += o.mismatches;
    }
    const std::uint64_t blocks = (random_count + kBlock - 1) / kBlock;
    const redivu::proofs::BlockOutcome random_outcome = redivu::proofs::run_blocks(
        blocks, threads, [&](std::uint64_t block, const redivu::hostile::FloatingPointState &state) {
            const std::uint64_t count = std::min(kBlock, random_count - block * kBlock);
            return check(random_block(seed, block, count), state);
        });
    std::printf("%zu edge values under each of %zu floating-point states, %" PRIu64 " random doubles (seed %" PRIu64
                ") under them in turn, %u threads, %.1f s: %" PRIu64 " mismatches\n",
                edges.size(), redivu::hostile::native_states().size(), random_outcome.checked, seed, threads,
                redivu::proofs::seconds_since(start), edge_outcome.mismatches + random_outcome.mismatches);
    return edge_outcome.mismatches + random_outcome.mismatches == 0 ? 0 : 1;
}
