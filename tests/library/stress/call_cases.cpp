/*
 * Builds the pool of calls that the stress threads replay. For each export it draws argument sets
 * from the generator, makes the call once, and stores the result with the arguments. The expected
 * values are therefore the library's own answers, so the platform readings must be set before
 * make_cases runs and stay unchanged while the cases are replayed.
 */
#include "tests/library/stress/call_cases.h"

#include <bit>
#include <limits>

#include "tests/support/calls/text_count.h"
#include "tests/support/fakes/fake_platform.h"

namespace redivu::stress {
namespace {

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr std::int32_t kChannels[] = {0, 1, 2, 3, 4, 5, 7, 10, -1, kInt32Min, kInt32Max};
constexpr std::int32_t kIntegerValues[] = {0, 1, 2, -1, 5, 77, kInt32Min, kInt32Max};
// With ties going to even, 0.5, 1.5 and 2.5 round to 0, 2 and 2, while 2.9999 rounds to 3 and 1e10
// does not fit an int32.
constexpr double kDoubleChannels[] = {0.0,    -0.0, 0.5,  0.6,   1.5,       2.5,        -0.4, 3.0,
                                      2.9999, 4.0,  1e10, -1e10, kInfinity, -kInfinity, kNaN};
constexpr double kDoubleValues[] = {1.0, 0.9, 0.9000001, 0.0,  -5.0, 1e300, 1.4,
                                    0.6, 0.5, 1.5,       -1.0, 3e9,  kNaN,  -kInfinity};

// Half of the draws come from the lists above, half are random: random
// channel numbers land almost always on the default rows, random doubles
// on the rounding paths.
template <typename T, std::size_t N>
T pick(std::mt19937_64 &random, const T (&list)[N]) {
    return list[random() % N];
}

std::int32_t draw_channel(std::mt19937_64 &random) {
    if (random() % 2 == 0) return pick(random, kChannels);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(random()));
}

std::int32_t draw_value(std::mt19937_64 &random) {
    if (random() % 2 == 0) return pick(random, kIntegerValues);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(random()));
}

// Random doubles: small multiples of a quarter (ties and near-ties around the
// rows) or any bit pattern at all.
double draw_double(std::mt19937_64 &random, bool channel) {
    switch (random() % 3) {
        case 0: return channel ? pick(random, kDoubleChannels) : pick(random, kDoubleValues);
        // The remainder is made signed before 20 is taken off, or small draws would wrap. The
        // range is -5.0 to 5.0: a draw of 22 gives 2 / 4.0 = 0.5, a tie.
        case 1: return static_cast<double>(static_cast<std::int64_t>(random() % 41) - 20) / 4.0;
        default: return std::bit_cast<double>(random());
    }
}

Expected reference_call(const calls::ResolvedExport &e, const calls::Arguments &arguments) {
    // The difference of two running totals belongs to this call alone only while no other thread
    // sends tray commands.
    const TrayCounts before = tray_counts();
    const calls::Outcome outcome = calls::call(*e.row, e.address, arguments);
    const TrayCounts after = tray_counts();
    Expected expected{outcome, {}, 0, after.opened - before.opened, after.closed - before.closed};
    if (export_list::returns_text(*e.row)) {
        // The bytes are copied out at once, because a text copy lasts only for a limited number of
        // further copying calls.
        expected.text_bytes = outcome.text;
        expected.text_count = check::count_before(outcome.text);
    }
    return expected;
}

}  // namespace

TrayCounts tray_counts() {
    const fake_platform::CallCounts counts = fake_platform::calls();
    return {static_cast<std::uint64_t>(counts.open), static_cast<std::uint64_t>(counts.close)};
}

std::vector<Case> make_cases(const std::vector<calls::ResolvedExport> &exports, std::mt19937_64 &random,
                             std::size_t sets_per_export) {
    std::vector<Case> cases;
    for (const calls::ResolvedExport &e : exports) {
        for (std::size_t set = 0; set < sets_per_export; ++set) {
            // Braced initializers are evaluated left to right, so the draws take the generator's
            // numbers in a fixed order and a seed gives the same cases again.
            const calls::Arguments arguments{calls::Argument{draw_channel(random), draw_double(random, true)},
                                             calls::Argument{draw_value(random), draw_double(random, false)}};
            cases.push_back({e, arguments, reference_call(e, arguments)});
        }
    }
    return cases;
}

}  // namespace redivu::stress
