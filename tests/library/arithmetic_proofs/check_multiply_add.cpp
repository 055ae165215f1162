// Usage: check_multiply_add [first last] [threads]
//
// The default analog input row, k × 1.1 + 3 with k read as unsigned, for
// every k in [first, last] (default: all 2^32), checked to the bit against
// the processor's own multiply and add in the default floating-point state.
// The library computes under the hostile floating-point states in turn (one
// per block of 2^16 channels), which it must neither heed nor change nor
// raise a flag in. Channels 4 and up go through the channel table as stdead
// does; 0 to 3, live rows there, through the same arithmetic directly. A
// 64-bit build also checks, for every k, that the products a 32-bit target
// forms in 32-bit words equal the ones it forms in one multiply: the rest of
// the arithmetic is the same source on both.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "apparatus/arithmetic/nearest_arithmetic.h"
#include "apparatus/channel_table.h"
#include "tests/library/arithmetic_proofs/block_runner.h"
#include "tests/support/model/arithmetic_references.h"

namespace {

// The default row as the processor computes it, stated here independently of
// the library's own constants.
constexpr double kSlope = redivu::double_from_bits(0x3FF199999999999A);  // 1.1
constexpr std::uint32_t kOffset = 3;
using redivu::apparatus::kDefaultInputRow;
// The row multiplies by the factor's significand or by twice it.
constexpr std::uint64_t kSignificand = (redivu::bits_of(kSlope) & redivu::kFractionMask) | (redivu::kFractionMask + 1);
constexpr std::uint64_t kRowMultipliers[] = {kSignificand, 2 * kSignificand};
constexpr std::uint32_t kFirstDefaultChannel = 4;
constexpr std::uint64_t kBlock = 1 << 16;
constexpr int kMismatchesShown = 10;

std::uint64_t library_bits(std::uint32_t u) {
    const redivu::DoubleWords words = u >= kFirstDefaultChannel
                                          ? redivu::apparatus::analog_input_words(static_cast<std::int32_t>(u))
                                          : kDefaultInputRow.words(u);
    return (std::uint64_t{words.high} << 32) | words.low;
}

}  // namespace

int main(int argc, char **argv) {
    std::uint64_t first = 0;
    std::uint64_t last = UINT32_MAX;
    if (argc >= 3) {
        first = std::strtoull(argv[1], nullptr, 0);
        last = std::strtoull(argv[2], nullptr, 0);
    }
    const unsigned threads = argc >= 4 ? static_cast<unsigned>(std::atoi(argv[3])) : redivu::proofs::default_threads();
    if (first > last || last > UINT32_MAX || threads == 0) {
        std::fprintf(stderr, "usage: %s [first last] [threads]   (0 <= first <= last < 2^32)\n", argv[0]);
        return 2;
    }

    std::atomic<int> shown{0};
    redivu::hostile::say_states_left_out();
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t blocks = (last - first) / kBlock + 1;
    const redivu::proofs::BlockOutcome outcome = redivu::proofs::run_blocks(
        blocks, threads, [&](std::uint64_t block, const redivu::hostile::FloatingPointState &state) {
            const std::uint64_t begin = first + block * kBlock;
            const std::uint64_t end = std::min(begin + kBlock - 1, last);
            // The references first, in the default state (the one the tool
            // runs in), then the library under the hostile one.
            std::vector<std::uint64_t> expected(end - begin + 1);
            for (std::uint64_t u = begin; u <= end; ++u) {
                expected[u - begin] = redivu::reference::bits_of(
                    redivu::reference::multiply_add(static_cast<std::uint32_t>(u), kSlope, kOffset));
            }
            std::vector<std::uint64_t> got(end - begin + 1);
            redivu::proofs::BlockOutcome found;
            if (!redivu::proofs::under_state(state, [&] {
                    for (std::uint64_t u = begin; u <= end; ++u)
                        got[u - begin] = library_bits(static_cast<std::uint32_t>(u));
                })) {
                ++found.mismatches;
            }
#if defined(__SIZEOF_INT128__)
            // The product as a 32-bit target forms it, in words, against the
            // one multiply this build uses: with every u as the multiplier's
            // partner, both multipliers of the row.
            for (std::uint64_t u = begin; u <= end; ++u) {
                for (const std::uint64_t multiplier : kRowMultipliers) {
                    namespace detail = redivu::nearest_detail;
                    const auto high = static_cast<std::uint32_t>(multiplier >> 32);
                    const auto low = static_cast<std::uint32_t>(multiplier);
                    const detail::Product in_words =
                        detail::multiply_in_words(static_cast<std::uint32_t>(u), high, low);
                    const detail::Product at_once = detail::multiply_at_once(static_cast<std::uint32_t>(u), high, low);
                    if (in_words.upper == at_once.upper && in_words.lowest == at_once.lowest) continue;
                    ++found.mismatches;
                    if (shown++ < kMismatchesShown) {
                        std::printf("u = %" PRIu64 " times %#" PRIx64 ": the two product forms differ\n", u,
                                    multiplier);
                    }
                }
            }
#endif
            for (std::uint64_t u = begin; u <= end; ++u) {
                ++found.checked;
                if (got[u - begin] == expected[u - begin]) continue;
                ++found.mismatches;
                if (shown++ < kMismatchesShown) {
                    std::printf("k = %" PRIu64 " under %s: library %#018" PRIx64 ", processor %#018" PRIx64 "\n", u,
                                state.name, got[u - begin], expected[u - begin]);
                }
            }
            return found;
        });
    std::printf("%" PRIu64 " channels (%" PRIu64 " to %" PRIu64
                "), %zu floating-point states in turn, %u threads, "
                "%.1f s: %" PRIu64 " mismatches\n",
                outcome.checked, first, last, redivu::hostile::native_states().size(), threads,
                redivu::proofs::seconds_since(start), outcome.mismatches);
    return outcome.mismatches == 0 ? 0 : 1;
}
