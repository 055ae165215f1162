// Calls every export of the export list that takes an int32 channel, on the
// shipped shared object, with every channel number from -2147483648 to
// 2147483647, and checks each answer against the expectation model of
// tests/support (the names of the numbered rows, the empty text everywhere
// else, the default rows' arithmetic done in plain double arithmetic). A
// second int32 argument is the channel number itself, a double one 2.0.
//
//   sweep_channels [first last]     (default: every int32; all cores)
//
// Not part of the test run: the full sweep takes minutes. Rows that reach a
// live service or the tray are not called (output channel 0 is never written).
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/calls/export_calls.h"
#include "tests/support/model/expectation_model.h"

namespace {

constexpr std::int64_t kFirstChannel = INT32_MIN;
constexpr std::int64_t kLastChannel = INT32_MAX;
constexpr std::int64_t kChunk = 1 << 20;
constexpr int kMismatchesShown = 20;
constexpr double kDoubleWritten = 2.0;

struct Swept {
    redivu::calls::ResolvedExport resolved;
    redivu::model::ExportModel model;
};

std::atomic<std::uint64_t> mismatches{0};
std::mutex report_lock;

void mismatch(const std::string &call, const std::string &difference) {
    if (mismatches.fetch_add(1) < kMismatchesShown) {
        const std::lock_guard<std::mutex> hold(report_lock);
        std::printf("MISMATCH %s: %s\n", call.c_str(), difference.c_str());
    }
}

void check(const std::vector<Swept> &swept, std::int32_t k) {
    const redivu::calls::Arguments arguments{redivu::calls::Argument{k, static_cast<double>(k)},
                                             redivu::calls::Argument{k, kDoubleWritten}};
    for (const Swept &s : swept) {
        const redivu::model::Expected expected = s.model.expected(arguments);
        if (expected.service != redivu::expect::Service::none || expected.tray != redivu::expect::Tray::none) {
            continue;
        }
        const redivu::calls::Outcome got = redivu::calls::call(*s.resolved.row, s.resolved.address, arguments);
        if (redivu::model::matches(*s.resolved.row, got, expected)) continue;
        mismatch(redivu::calls::describe(*s.resolved.row, arguments),
                 redivu::model::mismatch(*s.resolved.row, got, expected));
    }
}

void sweep(const std::vector<Swept> &swept, std::atomic<std::int64_t> &next, std::int64_t last) {
    for (;;) {
        const std::int64_t start = next.fetch_add(kChunk);
        if (start > last) return;
        const std::int64_t end = std::min(start + kChunk - 1, last);
        for (std::int64_t k = start; k <= end; ++k) check(swept, static_cast<std::int32_t>(k));
    }
}

// The exports that take an int32 channel, resolved in the shipped library.
bool take_exports(std::vector<Swept> &swept) {
    void *library = dlopen(REDIVU_SHARED_OBJECT, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return false;
    }
    for (const redivu::calls::ResolvedExport &resolved : redivu::calls::resolve_all(library)) {
        const redivu::export_list::Export &row = *resolved.row;
        if (row.parameter_count == 0 || row.parameters[0] != redivu::export_list::Parameter::int32) continue;
        const redivu::model::ExportModel model(row);
        if (resolved.address == nullptr || !model.understood()) {
            std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(row.name.size()), row.name.data(),
                         resolved.address == nullptr ? "not exported" : "no expectation for this name");
            return false;
        }
        swept.push_back({resolved, model});
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    const std::int64_t first = argc > 2 ? std::strtoll(argv[1], nullptr, 10) : kFirstChannel;
    const std::int64_t last = argc > 2 ? std::strtoll(argv[2], nullptr, 10) : kLastChannel;
    if (first < kFirstChannel || last > kLastChannel || first > last) {
        std::fprintf(stderr, "usage: sweep_channels [first last], within int32\n");
        return EXIT_FAILURE;
    }
    std::vector<Swept> swept;
    if (!take_exports(swept)) return EXIT_FAILURE;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());

    std::atomic<std::int64_t> next{first};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(sweep, std::cref(swept), std::ref(next), last);
    for (std::thread &worker : workers) worker.join();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    const double channels = static_cast<double>(last - first + 1);
    std::printf("%zu exports with an int32 channel; rows of a live service or the tray not called\n", swept.size());
    std::printf(
        "%.0f channel numbers (%lld to %lld), %u threads, %.1f s, %.1f million numbers/s: "
        "%llu mismatches\n",
        channels, static_cast<long long>(first), static_cast<long long>(last), threads, elapsed.count(),
        channels / elapsed.count() / 1e6, static_cast<unsigned long long>(mismatches.load()));
    return mismatches.load() == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
