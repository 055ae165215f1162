// Text copies cost no memory: the process's private bytes do not grow over
// a long run of copying calls.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>

#include "exports/text_copies.h"
#include "tests/hosts/wine/loaded_library.h"
#include "tests/support/model/expectations.h"

namespace redivu::wine {
namespace {

// Fewer on a 32-bit build, which runs on an emulated CPU here.
constexpr long kCopyCalls = sizeof(void *) == 4 ? 100000 : 1000000;
constexpr long kWarmUpCalls = 2 * kTextCopySlots;  // the whole ring, with room
constexpr SIZE_T kPage = 4096;
constexpr SIZE_T kAllowedGrowth = 4 * kPage;

// Committed private memory of the process. PrivateUsage where the system
// reports it; 32-bit Wine on an emulated CPU reports 0 there, so the
// committed private regions are added up instead.
SIZE_T private_bytes(const char **how) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS *>(&counters),
                             sizeof counters) &&
        counters.PrivateUsage != 0) {
        *how = "PrivateUsage";
        return counters.PrivateUsage;
    }
    *how = "committed private regions";
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char *address = nullptr; VirtualQuery(address, &region, sizeof region) == sizeof region;
         address = static_cast<const char *>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    }
    return total;
}

const char *name_bytes(expect::Kind kind, std::int32_t channel) {
    for (const expect::NameRow &row : expect::kNames) {
        if (row.kind == kind && row.channel == channel) return row.bytes;
    }
    return nullptr;
}

// Calls the copying exports in turn and checks each copy's bytes.
long copy_calls(long calls) {
    const char *expected[] = {
        name_bytes(expect::Kind::analog_input, 0),
        expect::kDetail.bytes,
        name_bytes(expect::Kind::analog_output, 1),
        name_bytes(expect::Kind::binary_output, 0),
    };
    long wrong = 0;
    for (long i = 0; i < calls; ++i) {
        const char *copy = nullptr;
        switch (i % 4) {
            case 0: copy = call<"cnead">(0); break;
            case 1: copy = call<"cdetail">(); break;
            case 2: copy = call<"stdnsa">(1); break;
            default: copy = call<"cnsbdouble">(0.0); break;
        }
        if (std::strcmp(copy, expected[i % 4]) != 0) ++wrong;
    }
    return wrong;
}

TEST(Memory, PrivateBytesDoNotGrowWithCopies) {
    // The ring of copies is touched in full first: its pages are the
    // library's own and count once.
    ASSERT_EQ(copy_calls(kWarmUpCalls), 0);
    const char *how = nullptr;
    const SIZE_T before = private_bytes(&how);
    EXPECT_EQ(copy_calls(kCopyCalls), 0) << "copies with a wrong first byte";
    const SIZE_T after = private_bytes(&how);
    const long long growth = static_cast<long long>(after) - static_cast<long long>(before);
    std::printf("memory: %s %zu bytes before and %zu after %ld copy calls: %+lld bytes\n", how,
                static_cast<size_t>(before), static_cast<size_t>(after), kCopyCalls, growth);
    EXPECT_LE(growth, static_cast<long long>(kAllowedGrowth));
}

}  // namespace
}  // namespace redivu::wine
