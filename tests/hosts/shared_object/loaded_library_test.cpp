// The shipped Linux shared object, loaded the way hosts load it: by path at
// run time, every export of the export list resolved by name and called with
// the types its row gives. Each answer is held to the expectation model of
// tests/support; rows that reach a live service or the tray are not called
// here (the real clock, keyboard and drive answer them). How long a copy
// lasts is counted as a host counts it: in calls.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "exports/text_copies.h"
#include "tests/support/calls/export_calls.h"
#include "tests/support/model/expectation_model.h"
#include "tests/support/model/expectations.h"

namespace redivu {
namespace {

// Values written on every channel, as an int32 and as a double.
constexpr calls::Argument kValuesWritten[] = {{5, 2.0}, {-1, -3.0}, {77, 123.0}, {7, 3e9}};

class LoadedLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        handle = dlopen(REDIVU_SHARED_OBJECT, RTLD_NOW | RTLD_LOCAL);
        exports = calls::resolve_all(handle);
    }
    static void TearDownTestSuite() {
        if (handle != nullptr) dlclose(handle);
    }
    void SetUp() override { ASSERT_NE(handle, nullptr) << dlerror(); }

    static const calls::ResolvedExport &named(const char *name) {
        for (const calls::ResolvedExport &e : exports) {
            if (e.row->name == name) return e;
        }
        throw std::runtime_error(std::string("no export named ") + name);
    }

    static void *handle;
    static std::vector<calls::ResolvedExport> exports;
};
void *LoadedLibrary::handle = nullptr;
std::vector<calls::ResolvedExport> LoadedLibrary::exports;

TEST_F(LoadedLibrary, ResolvesEveryNameOfTheExportList) {
    for (const calls::ResolvedExport &e : exports) EXPECT_NE(e.address, nullptr) << e.row->name;
}

TEST_F(LoadedLibrary, EveryFixedRowAnswersAsTheModelSays) {
    // The double channel arguments with the first value only.
    const std::vector<calls::Arguments> sets =
        calls::channel_argument_sets(kValuesWritten, std::span(kValuesWritten).first(1));
    int checked = 0;
    int live = 0;
    for (const calls::ResolvedExport &e : exports) {
        if (e.address == nullptr) continue;
        const model::ExportModel model(*e.row);
        ASSERT_TRUE(model.understood()) << "the expectation model has no reading of the name " << e.row->name;
        for (std::size_t index = 0; index < sets.size(); ++index) {
            const calls::Arguments &arguments = sets[index];
            const model::Expected expected = model.expected(arguments);
            if (expected.service != expect::Service::none || expected.tray != expect::Tray::none) {
                ++live;
                continue;
            }
            const calls::Outcome got = calls::call(*e.row, e.address, arguments);
            EXPECT_EQ(model::mismatch(*e.row, got, expected), "")
                << "set " << index << ": " << calls::describe(*e.row, arguments);
            ++checked;
        }
    }
    std::printf(
        "%d calls checked; %d reach a live service or the tray and are left to the suites with a fake "
        "platform\n",
        checked, live);
}

TEST_F(LoadedLibrary, ConstantTextsKeepTheirAddressAndCopiesMove) {
    const calls::Arguments arguments{calls::Argument{1, 1.0}, {}};
    for (const calls::ResolvedExport &e : exports) {
        if (e.address == nullptr || !export_list::returns_text(*e.row)) continue;
        const char *first = calls::call(*e.row, e.address, arguments).text;
        const char *second = calls::call(*e.row, e.address, arguments).text;
        if (e.row->result == export_list::Result::constant_text) {
            EXPECT_EQ(first, second) << e.row->name;
        } else {
            EXPECT_NE(first, second) << e.row->name << ": a copy must take a fresh slot";
        }
    }
}

// The kept copy names analog input 3; the calls name channel 1 of every kind,
// so no call can write the kept copy's bytes back by chance.
constexpr calls::Arguments kKeptChannel{calls::Argument{3, 3.0}, {}};
constexpr calls::Arguments kOtherChannel{calls::Argument{1, 1.0}, {}};
// Far enough to see where each export's copies wrap, without running for long.
constexpr std::uint32_t kCallsWatched = 2 * kTextCopySlots;

// Takes a copy, calls `e` until the copy changes, at most kCallsWatched times;
// returns how many calls it survived.
std::uint32_t calls_survived(const calls::ResolvedExport &keeper, const calls::ResolvedExport &e) {
    const char *kept = calls::call(*keeper.row, keeper.address, kKeptChannel).text;
    const std::string bytes(kept - sizeof(std::uint32_t), sizeof(std::uint32_t) + std::strlen(kept) + 1);
    for (std::uint32_t n = 0; n < kCallsWatched; ++n) {
        calls::call(*e.row, e.address, kOtherChannel);
        if (std::memcmp(kept - sizeof(std::uint32_t), bytes.data(), bytes.size()) != 0) return n;
    }
    return kCallsWatched;
}

TEST_F(LoadedLibrary, EveryCopyReturningExportLeavesACopyIntactForThePromisedCalls) {
    int exports_checked = 0;
    for (const calls::ResolvedExport &e : exports) {
        if (e.address == nullptr || e.row->result != export_list::Result::text_copy) continue;
        const std::uint32_t survived = calls_survived(named("cnead"), e);
        std::printf("%-14.*s a copy survived %u further calls\n", static_cast<int>(e.row->name.size()),
                    e.row->name.data(), survived);
        EXPECT_GE(survived, kPromisedFurtherCalls) << e.row->name;
        ++exports_checked;
    }
    EXPECT_EQ(exports_checked, 16) << "every export that returns a copy";
}

}  // namespace
}  // namespace redivu
