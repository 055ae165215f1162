// How long a copy lasts, counted as a host counts it: in calls. The host
// takes a copy, calls one copy-returning export again and again, and reads
// its first copy after each call. Every export that hands out a copy must
// leave it intact for at least the promised number of further calls.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exports/text_copies.h"
#include "tests/support/export_calls.h"

namespace redivu {
namespace {

// The kept copy names analog input 3; the calls name channel 1 of every kind,
// so no call can write the kept copy's bytes back by chance.
constexpr calls::Arguments kKeptChannel{calls::Argument{3, 3.0}, {}};
constexpr calls::Arguments kOtherChannel{calls::Argument{1, 1.0}, {}};
// Far enough to see where each export's copies wrap, without running for long.
constexpr std::uint32_t kCallsWatched = 2 * kTextCopySlots;

class CopyLifetime : public ::testing::Test {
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

    // Calls `e` until the copy taken before the first call changes, at most
    // kCallsWatched times; returns how many calls it survived.
    static std::uint32_t calls_survived(const calls::ResolvedExport &e) {
        const calls::ResolvedExport &keeper = named("cnead");
        const char *kept = calls::call(*keeper.row, keeper.address, kKeptChannel).text;
        const std::string bytes(kept - sizeof(std::uint32_t), sizeof(std::uint32_t) + std::strlen(kept) + 1);
        for (std::uint32_t n = 0; n < kCallsWatched; ++n) {
            calls::call(*e.row, e.address, kOtherChannel);
            if (std::memcmp(kept - sizeof(std::uint32_t), bytes.data(), bytes.size()) != 0) return n;
        }
        return kCallsWatched;
    }

    static void *handle;
    static std::vector<calls::ResolvedExport> exports;
};
void *CopyLifetime::handle = nullptr;
std::vector<calls::ResolvedExport> CopyLifetime::exports;

TEST_F(CopyLifetime, EveryCopyReturningExportLeavesACopyIntactForThePromisedCalls) {
    int exports_checked = 0;
    for (const calls::ResolvedExport &e : exports) {
        if (e.address == nullptr || e.row->result != export_list::Result::text_copy) continue;
        const std::uint32_t survived = calls_survived(e);
        std::printf("%-14.*s a copy survived %u further calls\n", static_cast<int>(e.row->name.size()),
                    e.row->name.data(), survived);
        EXPECT_GE(survived, kPromisedFurtherCalls) << e.row->name;
        ++exports_checked;
    }
    EXPECT_EQ(exports_checked, 16) << "every export that returns a copy";
}

}  // namespace
}  // namespace redivu
