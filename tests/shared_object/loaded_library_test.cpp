// The shipped Linux shared object, loaded the way hosts load it: by path at
// run time, every export of the export list resolved by name and called with
// the types its row gives. Each answer is held to the expectation model of
// tests/support; rows that reach a live service or the tray are not called
// here (the real clock, keyboard and drive answer them).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "tests/support/expectation_model.h"
#include "tests/support/expectations.h"
#include "tests/support/export_calls.h"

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

}  // namespace
}  // namespace redivu
