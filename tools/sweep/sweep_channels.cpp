// Calls the name operations and the channel operations of the shipped shared
// object with every channel number, -2147483648 to 2147483647, and checks
// each answer against the channel table worked out here on its own: the
// names of the numbered rows, the empty text everywhere else, and the default
// rows' arithmetic done in plain double arithmetic.
//
//   sweep_channels [first last]     (default: every int32; all cores)
//
// Not part of the test run: the full sweep takes minutes. Rows that reach a
// live service are only checked for their names, and output channel 0 is
// never written (it commands the CD drive).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "apparatus/counted_text.h"
#include "redivu_syst_Kv.h"

namespace {

constexpr std::int64_t kFirstChannel = INT32_MIN;
constexpr std::int64_t kLastChannel = INT32_MAX;
constexpr std::int64_t kChunk = 1 << 20;
constexpr int kMismatchesShown = 20;
constexpr std::int32_t kValueWritten = 5;
constexpr double kDoubleWritten = 2.0;

// The names of the numbered rows, by kind; every other channel's name is "".
constexpr const char *kAnalogInputNames[] = {"gettickcount", "secondes dans minute",
                                             "millisecondes dans seconde",
                                             "\xE9" "tat touche VerrMaj = CapsLock"};
constexpr const char *kAnalogOutputNames[] = {"sortie CD O/1", "sortie analogique fictive"};
constexpr const char *kBinaryInputNames[] = {"touche CapsLock = VerrMaj ?",
                                             "entr\xE9" "e binaire fictive 1"};
constexpr const char *kBinaryOutputNames[] = {"Ejection CD", "sortie binaire fictive 1"};

template <std::size_t N>
const char *name_of(const char *const (&names)[N], std::int32_t k) {
    return k >= 0 && k < static_cast<std::int32_t>(N) ? names[k] : "";
}

bool same_text(const char *text, const char *expected) {
    return text != nullptr && redivu::count_of(text) == std::strlen(expected) &&
           std::strcmp(text, expected) == 0;
}

double unsigned_of(std::int32_t k) { return static_cast<double>(static_cast<std::uint32_t>(k)); }

// Nearest, ties to even, -2^31 when it does not fit: only for the positive,
// finite values the default rows give.
std::int32_t rounded(double x) {
    const double r = std::nearbyint(x);
    return r > static_cast<double>(INT32_MAX) ? INT32_MIN : static_cast<std::int32_t>(r);
}

bool same_double(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::atomic<std::uint64_t> mismatches{0};
std::mutex report_lock;

void mismatch(const char *operation, std::int32_t k) {
    if (mismatches.fetch_add(1) < kMismatchesShown) {
        const std::lock_guard<std::mutex> hold(report_lock);
        std::printf("MISMATCH %s(%d)\n", operation, k);
    }
}

void check_names(std::int32_t k) {
    const char *ai = name_of(kAnalogInputNames, k);
    const char *ao = name_of(kAnalogOutputNames, k);
    const char *bi = name_of(kBinaryInputNames, k);
    const char *bo = name_of(kBinaryOutputNames, k);
    if (!same_text(stdnead(k), ai)) mismatch("stdnead", k);
    if (!same_text(stdnsad(k), ao)) mismatch("stdnsad", k);
    if (!same_text(stdneb(k), bi)) mismatch("stdneb", k);
    if (!same_text(stdnsb(k), bo)) mismatch("stdnsb", k);
    if (!same_text(cnead(k), ai)) mismatch("cnead", k);
    if (!same_text(cnsad(k), ao)) mismatch("cnsad", k);
    if (!same_text(stdnsa(k), ao)) mismatch("stdnsa", k);
    if (!same_text(cneb(k), bi)) mismatch("cneb", k);
    if (!same_text(cnsb(k), bo)) mismatch("cnsb", k);
    // No name reads as a number.
    if (stdnea(k) != 0) mismatch("stdnea", k);
    if (cnea(k) != 0) mismatch("cnea", k);
}

void check_values(std::int32_t k) {
    if (k < 0 || k > 3) {
        const double input = unsigned_of(k) * 1.1 + 3.0;
        if (!same_double(stdead(k), input)) mismatch("stdead", k);
        if (!same_double(cead(k), input)) mismatch("cead", k);
        if (stdea(k) != rounded(input)) mismatch("stdea", k);
        if (cea(k) != rounded(input)) mismatch("cea", k);
    }
    if (k < 0 || k > 1) {
        if (stdeb(k) != 0) mismatch("stdeb", k);
        if (ceb(k) != 0) mismatch("ceb", k);
    }
    if (k != 0) {
        const double output = k == 1 ? 1.0 : unsigned_of(k) * 2.0;
        if (!same_double(stdsad(k, kDoubleWritten), output)) mismatch("stdsad", k);
        if (!same_double(csad(k, kDoubleWritten), output)) mismatch("csad", k);
        if (stdsa(k, kValueWritten) != rounded(output)) mismatch("stdsa", k);
        if (csa(k, kValueWritten) != rounded(output)) mismatch("csa", k);
        if (stdsb(k, k) != k) mismatch("stdsb", k);
        if (csb(k, kValueWritten) != kValueWritten) mismatch("csb", k);
    }
}

void sweep(std::atomic<std::int64_t> &next, std::int64_t last) {
    for (;;) {
        const std::int64_t start = next.fetch_add(kChunk);
        if (start > last) return;
        const std::int64_t end = std::min(start + kChunk - 1, last);
        for (std::int64_t k = start; k <= end; ++k) {
            check_names(static_cast<std::int32_t>(k));
            check_values(static_cast<std::int32_t>(k));
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    const std::int64_t first = argc > 2 ? std::strtoll(argv[1], nullptr, 10) : kFirstChannel;
    const std::int64_t last = argc > 2 ? std::strtoll(argv[2], nullptr, 10) : kLastChannel;
    if (first < kFirstChannel || last > kLastChannel || first > last) {
        std::fprintf(stderr, "usage: sweep_channels [first last], within int32\n");
        return EXIT_FAILURE;
    }
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());

    std::atomic<std::int64_t> next{first};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(sweep, std::ref(next), last);
    for (std::thread &worker : workers) worker.join();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    const double channels = static_cast<double>(last - first + 1);
    std::printf("%.0f channel numbers (%lld to %lld), %u threads, %.1f s, %.1f million numbers/s: "
                "%llu mismatches\n",
                channels, static_cast<long long>(first), static_cast<long long>(last), threads,
                elapsed.count(), channels / elapsed.count() / 1e6,
                static_cast<unsigned long long>(mismatches.load()));
    return mismatches.load() == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
