// Eight threads call all 44 exports at once; every result, and the bytes of
// every copy read the moment it is returned, must match the single-thread
// value of the same call.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/hosts/wine/call_plan.h"
#include "tests/hosts/wine/observed_call.h"
#include "tests/hosts/wine/thread_control.h"

namespace redivu::wine {
namespace {

constexpr int kThreads = kTestThreads;
// Rounds over the whole list per thread: fewer on a 32-bit build, which runs
// on an emulated CPU here.
constexpr int kRounds = sizeof(void *) == 4 ? 20 : 200;

// The library keeps a copy intact until at least this many further copies
// have been handed out in the process (its header says so), and one call
// makes at most two copies. A thread that is descheduled between a call and
// reading its copy can be overtaken that far by the others: a wrong copy
// then counts as overtaken, not as a fault, and is reported as such.
constexpr std::uint64_t kCopiesKeptIntact = 4095;
constexpr std::uint64_t kMostCopiesPerCall = 2;

// Calls that returned a text, by all threads.
std::atomic<std::uint64_t> text_calls{0};

bool overtaken(std::uint64_t calls_before, std::uint64_t calls_after) {
    const std::uint64_t others = calls_after - calls_before + kThreads;
    return others * kMostCopiesPerCall >= kCopiesKeptIntact;
}

struct Worker {
    const std::vector<PlannedCall> *calls;
    const std::vector<ReturnedValue> *expected;
    std::size_t made = 0;
    std::size_t overtaken = 0;
    std::vector<std::string> wrong;
};

DWORD WINAPI work(void *parameter) {
    auto &worker = *static_cast<Worker *>(parameter);
    const auto &calls = *worker.calls;
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const std::uint64_t before = text_calls.load();
            const ReturnedValue value =
                observe_export(*calls[i].row, calls[i].first, calls[i].second, hostile::kDefaultState).value;
            const std::uint64_t after = text_calls.load();
            const bool is_text = value.kind == Result::constant_text || value.kind == Result::text_copy;
            if (is_text) text_calls.fetch_add(1);
            ++worker.made;
            if (value == (*worker.expected)[i]) continue;
            if (is_text && overtaken(before, after)) {
                ++worker.overtaken;
            } else if (worker.wrong.size() < 10) {
                std::ostringstream line;
                line << "round " << round << " call " << i << " " << describe(calls[i]) << " gave " << value
                     << ", expected " << (*worker.expected)[i];
                worker.wrong.push_back(line.str());
            }
        }
    }
    return 0;
}

TEST(Threads, EightThreadsGetTheSingleThreadResults) {
    const std::vector<PlannedCall> calls = repeatable_calls();
    std::vector<ReturnedValue> expected;
    std::vector<bool> covered(export_list::kExports.size(), false);
    for (const PlannedCall &call : calls) {
        expected.push_back(observe_export(*call.row, call.first, call.second, hostile::kDefaultState).value);
        covered[static_cast<std::size_t>(call.row - export_list::kExports.data())] = true;
    }
    for (std::size_t i = 0; i < covered.size(); ++i) {
        EXPECT_TRUE(covered[i]) << "row " << i << " " << export_list::kExports[i].name << " not called";
    }

    std::vector<Worker> workers(kThreads, Worker{&calls, &expected, 0, 0, {}});
    std::vector<HANDLE> handles;
    const auto start = std::chrono::steady_clock::now();
    for (Worker &worker : workers) {
        HANDLE handle = CreateThread(nullptr, 0, work, &worker, 0, nullptr);
        ASSERT_NE(handle, nullptr);
        handles.push_back(handle);
    }
    ASSERT_EQ(WaitForMultipleObjects(kThreads, handles.data(), TRUE, INFINITE), WAIT_OBJECT_0);
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::size_t made = 0;
    std::size_t overtaken_copies = 0;
    for (std::size_t t = 0; t < workers.size(); ++t) {
        CloseHandle(handles[t]);
        made += workers[t].made;
        overtaken_copies += workers[t].overtaken;
        for (const std::string &line : workers[t].wrong) ADD_FAILURE() << "thread " << t << ": " << line;
    }
    EXPECT_EQ(made, static_cast<std::size_t>(kThreads) * kRounds * calls.size());
    std::printf(
        "threads: %d threads x %d rounds x %zu calls = %zu calls in %.0f ms, all equal to the "
        "single-thread results: %s (%zu copies overtaken by at least %llu others before they were read)\n",
        kThreads, kRounds, calls.size(), made, elapsed, ::testing::Test::HasFailure() ? "no" : "yes", overtaken_copies,
        static_cast<unsigned long long>(kCopiesKeptIntact));
}

}  // namespace
}  // namespace redivu::wine
