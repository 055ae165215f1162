// Tray writes against the system's real MCI: with no CD drive every command
// fails inside winmm, and the write must still return its row's value at
// once, without a window and without hanging.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/hosts/wine/loaded_library.h"
#include "tests/support/model/expectations.h"

namespace redivu::wine {
namespace {

using namespace redivu::expect;

constexpr int kWrites = 100;
// Limit for the whole batch of kWrites writes, not for one write.
constexpr DWORD kGiveUpMs = 60000;

// One write to make: `what` labels it in a failure message, and the function makes the call when
// invoked and compares the result with its row exactly.
struct TrayWrite {
    std::string what;
    std::function<bool()> returns_its_row_value;
};

// Every tray row of the shared tables, through each export that writes it.
std::vector<TrayWrite> tray_writes() {
    // The lambdas run later, on another thread, so each captures its row by value and needs
    // nothing from the loop that built it.
    std::vector<TrayWrite> writes;
    for (const AnalogOutputRow &row : kAnalogOutputs) {
        if (row.tray == Tray::none) continue;
        const std::string v = std::to_string(row.value);
        writes.push_back(
            {"stdsad(0, " + v + ")", [row] { return call<"stdsad">(row.channel, row.value) == row.result; }});
        writes.push_back(
            {"csadouble(0, " + v + ")", [row] { return call<"csadouble">(row.channel, row.value) == row.result; }});
    }
    for (const AnalogOutputIntegerRow &row : kAnalogOutputIntegers) {
        if (row.tray == Tray::none) continue;
        writes.push_back({"csa(0, " + std::to_string(row.value) + ")",
                          [row] { return call<"csa">(row.channel, row.value) == row.result; }});
    }
    for (const BinaryOutputRow &row : kBinaryOutputs) {
        if (row.tray == Tray::none) continue;
        const std::string v = std::to_string(row.value);
        writes.push_back(
            {"stdsb(0, " + v + ")", [row] { return call<"stdsb">(row.channel, row.value) == row.result; }});
        writes.push_back({"csb(0, " + v + ")", [row] { return call<"csb">(row.channel, row.value) == row.result; }});
    }
    for (const BinaryOutputDoubleRow &row : kBinaryOutputDoubles) {
        if (row.tray == Tray::none) continue;
        writes.push_back({"stdsbdouble(" + std::to_string(row.channel) + ", " + std::to_string(row.value) + ")",
                          [row] { return call<"stdsbdouble">(row.channel, row.value) == row.result; }});
    }
    return writes;
}

// Shared by the test and its worker thread without a lock. The test fills `writes` before the
// thread starts and reads `wrong` and `elapsed_ms` only after the wait has seen the thread end.
struct Batch {
    std::vector<TrayWrite> writes;
    std::vector<std::string> wrong;
    double elapsed_ms = 0;
};

// Cycles through the kinds until kWrites writes are made: with 7 kinds, writes 0, 7 and 14 are the
// same call. `writes` must not be empty, since its size is the divisor. Mismatches are kept as
// text for the test thread to report.
DWORD WINAPI run_batch(void *parameter) {
    auto &batch = *static_cast<Batch *>(parameter);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kWrites; ++i) {
        const TrayWrite &write = batch.writes[static_cast<std::size_t>(i) % batch.writes.size()];
        if (!write.returns_its_row_value()) batch.wrong.push_back("write " + std::to_string(i) + ": " + write.what);
    }
    batch.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return 0;
}

// EnumWindows passes the top-level windows of other processes too, hence the owner check.
// `counter` carries the address of the caller's int, and returning TRUE keeps the enumeration
// going.
BOOL CALLBACK count_visible_window_of_this_process(HWND window, LPARAM counter) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == GetCurrentProcessId() && IsWindowVisible(window)) ++*reinterpret_cast<int *>(counter);
    return TRUE;
}

int visible_windows_of_this_process() {
    int count = 0;
    EnumWindows(count_visible_window_of_this_process, reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST(Tray, HundredWritesReturnTheirRowValueWithoutADrive) {
    Batch batch;
    batch.writes = tray_writes();
    ASSERT_FALSE(batch.writes.empty());
    // Taken before the worker starts, so that windows the process already shows are not blamed on
    // the writes.
    const int windows_before = visible_windows_of_this_process();

    // On a thread of its own, so that a write that hangs fails the test
    // instead of stopping the suite.
    HANDLE worker = CreateThread(nullptr, 0, run_batch, &batch, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    const DWORD waited = WaitForSingleObject(worker, kGiveUpMs);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << kWrites << " tray writes did not finish within " << kGiveUpMs << " ms";
    CloseHandle(worker);

    // The worker has ended by now, so its results can be read without a lock.
    for (const std::string &wrong : batch.wrong) ADD_FAILURE() << wrong << " did not return its row value";
    EXPECT_EQ(visible_windows_of_this_process(), windows_before) << "a tray write opened a window";
    // The time per write is the batch time over kWrites: 250 ms in all prints as 2.50 ms each.
    std::printf("tray: %d writes (%zu kinds, cycled) in %.0f ms, %.2f ms each\n", kWrites, batch.writes.size(),
                batch.elapsed_ms, batch.elapsed_ms / kWrites);
}

}  // namespace
}  // namespace redivu::wine
