// Eight threads call every export of the export list in random order, each call on one of a
// pool of argument sets whose result was taken single-threaded beforehand.
// Every number must match bit for bit and every text byte for byte, checked
// right after the call returns; at the end the tray commands sent must add
// up to what the calls made imply.
//
//   stress_exports [total calls] [seed]      (default 1000000 calls)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "exports/text_copies.h"
#include "tests/library/stress/call_cases.h"
#include "tests/support/calls/text_count.h"
#include "tests/support/fakes/fake_platform.h"

namespace redivu::stress {
namespace {

constexpr unsigned kThreads = 8;
constexpr std::uint64_t kDefaultCalls = 1000000;
constexpr std::uint64_t kDefaultSeed = 20240607;
constexpr std::size_t kArgumentSetsPerExport = 24;
constexpr std::size_t kFailuresShown = 10;
// Set by ctest when it runs this program under an emulator (cross builds).
constexpr char kEmulatorVariable[] = "REDIVU_EMULATOR";

// The platform's answers. The tick count is above 2^31 so that its signed
// reading is negative, and Caps Lock is on so that the live rows differ from
// the default rows.
constexpr PlatformReadings kReadings{0x89ABCDEF, 42, 789, 1};

// The threads behave as a host that keeps to the lifetime of copies: a copy
// is only checked while at most the promised number of further copying calls
// have been started, whatever the scheduler does to the thread that holds it.
constexpr std::uint64_t kCopyWindow = kPromisedFurtherCalls + 1;
constexpr std::uint64_t kNoCopyHeld = UINT64_MAX;

// Copies started by every thread, counted before each call that copies, and
// the count each thread stood at when it started the copy it still holds.
// A thread that must wait for a slower one to finish its check acquires that
// check through the slower thread's release of its ticket.
std::atomic<std::uint64_t> copies_started{0};
std::atomic<std::uint64_t> copy_held[kThreads];

std::uint64_t oldest_copy_held() {
    std::uint64_t oldest = kNoCopyHeld;
    for (const std::atomic<std::uint64_t> &held : copy_held) {
        oldest = std::min(oldest, held.load(std::memory_order_acquire));
    }
    return oldest;
}

void start_copy(unsigned thread) {
    for (;;) {
        const std::uint64_t oldest = oldest_copy_held();
        if (oldest == kNoCopyHeld || copies_started.load() - oldest < kCopyWindow) break;
        std::this_thread::yield();
    }
    copy_held[thread].store(copies_started.fetch_add(1), std::memory_order_release);
}

void end_copy(unsigned thread) { copy_held[thread].store(kNoCopyHeld, std::memory_order_release); }

struct ThreadReport {
    std::uint64_t calls = 0;
    std::uint64_t trays_opened = 0;
    std::uint64_t trays_closed = 0;
    std::uint64_t mismatches = 0;
    std::vector<std::string> failures;  // the first kFailuresShown mismatches
};

std::string describe(const Case &c) { return calls::describe(*c.export_.row, c.arguments); }

bool text_matches(const char *text, const Expected &expected) {
    return check::count_before(text) == expected.text_count &&
           std::memcmp(text, expected.text_bytes.c_str(), expected.text_bytes.size() + 1) == 0;
}

// Empty when the call gave what it must.
std::string check(const Case &c, const calls::Outcome &result) {
    const export_list::Export &row = *c.export_.row;
    if (!export_list::returns_text(row)) {
        if (result.number_bits == c.expected.outcome.number_bits) return {};
        char line[128];
        std::snprintf(line, sizeof line, ": bits %016llx, single-threaded %016llx",
                      static_cast<unsigned long long>(result.number_bits),
                      static_cast<unsigned long long>(c.expected.outcome.number_bits));
        return describe(c) + line;
    }
    if (row.result == export_list::Result::constant_text && result.text != c.expected.outcome.text) {
        return describe(c) + ": constant text at another address";
    }
    if (text_matches(result.text, c.expected)) return {};
    return describe(c) + ": text bytes \"" + std::string(result.text) + "\", single-threaded \"" +
           c.expected.text_bytes + "\"";
}

void run_thread(const std::vector<Case> &cases, std::uint64_t calls, unsigned thread, std::uint64_t seed,
                ThreadReport &report) {
    std::mt19937_64 random(seed);
    for (std::uint64_t i = 0; i < calls; ++i) {
        const Case &c = cases[random() % cases.size()];
        const bool copies = c.export_.row->result == export_list::Result::text_copy;
        if (copies) start_copy(thread);
        const calls::Outcome result = calls::call(*c.export_.row, c.export_.address, c.arguments);
        std::string failure = check(c, result);
        if (copies) end_copy(thread);
        if (!failure.empty()) {
            ++report.mismatches;
            if (report.failures.size() < kFailuresShown) report.failures.push_back(std::move(failure));
        }
        ++report.calls;
        report.trays_opened += c.expected.trays_opened;
        report.trays_closed += c.expected.trays_closed;
    }
}

int run(std::uint64_t total_calls, std::uint64_t seed) {
    const std::vector<calls::ResolvedExport> exports = calls::resolve_in_this_program();
    for (const calls::ResolvedExport &e : exports) {
        if (e.address != nullptr) continue;
        std::printf("FAILED: %.*s is not found by name\n", static_cast<int>(e.row->name.size()), e.row->name.data());
        return EXIT_FAILURE;
    }
    fake_platform::set_readings(kReadings);
    fake_platform::keep_tray_order(false);
    std::mt19937_64 random(seed);
    const std::vector<Case> cases = make_cases(exports, random, kArgumentSetsPerExport);
    const TrayCounts trays_before = tray_counts();

    for (std::atomic<std::uint64_t> &held : copy_held) held.store(kNoCopyHeld);
    std::vector<ThreadReport> reports(kThreads);
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (unsigned t = 0; t < kThreads; ++t) {
        const std::uint64_t share = total_calls / kThreads + (t < total_calls % kThreads ? 1 : 0);
        threads.emplace_back(run_thread, std::cref(cases), share, t, seed + 1 + t, std::ref(reports[t]));
    }
    for (std::thread &thread : threads) thread.join();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    ThreadReport total;
    for (const ThreadReport &r : reports) {
        total.calls += r.calls;
        total.trays_opened += r.trays_opened;
        total.trays_closed += r.trays_closed;
        total.mismatches += r.mismatches;
        total.failures.insert(total.failures.end(), r.failures.begin(), r.failures.end());
    }
    const TrayCounts trays_after = tray_counts();
    const std::uint64_t opened = trays_after.opened - trays_before.opened;
    const std::uint64_t closed = trays_after.closed - trays_before.closed;

    std::printf(
        "%llu calls of the %zu exports (%zu argument sets, seed %llu) on %u threads in %.3f s: "
        "%.2f million calls/s\n",
        static_cast<unsigned long long>(total.calls), exports.size(), cases.size(),
        static_cast<unsigned long long>(seed), kThreads, elapsed.count(),
        static_cast<double>(total.calls) / elapsed.count() / 1e6);
    std::printf("tray commands: %llu open, %llu close; the calls imply %llu and %llu\n",
                static_cast<unsigned long long>(opened), static_cast<unsigned long long>(closed),
                static_cast<unsigned long long>(total.trays_opened),
                static_cast<unsigned long long>(total.trays_closed));

    std::printf("mismatches: %llu of %llu calls\n", static_cast<unsigned long long>(total.mismatches),
                static_cast<unsigned long long>(total.calls));
    if (const char *emulator = std::getenv(kEmulatorVariable)) {
        std::printf(
            "note: run under %s, which runs the threads with the memory ordering of the processor "
            "under it: a weaker ordering is only exercised on hardware that has it\n",
            emulator);
    }

    bool ok = total.mismatches == 0 && opened == total.trays_opened && closed == total.trays_closed &&
              total.calls == total_calls;
    for (const std::string &failure : total.failures) std::printf("FAILED %s\n", failure.c_str());
    std::printf("%s\n", ok ? "all results as single-threaded" : "FAILED");
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace
}  // namespace redivu::stress

int main(int argc, char **argv) {
    const std::uint64_t calls = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : redivu::stress::kDefaultCalls;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : redivu::stress::kDefaultSeed;
    return redivu::stress::run(calls, seed);
}
