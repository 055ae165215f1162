// Texts of the ARM64 DLL: constants in read-only sections that stay put,
// copies in writable memory, and the ring of copies: each copy-returning
// export claims one slot per call, so a copy survives at least the promised
// number of further calls whichever export makes them, and the exports that
// return a constant, a number or nothing claim none.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exports/text_copies.h"
#include "tests/hosts/emulated/arm64/host_support.h"

namespace redivu::emulated::arm64 {
namespace {

constexpr std::uint32_t kSectionWritable = 0x80000000;
constexpr std::int32_t kNamedChannels[] = {0, 1, 3, 7};

struct GuestText {
    std::uint64_t address;
    std::string bytes;
    std::uint32_t count;
};

RegisterArguments channel_arguments(const Export &row, std::int32_t channel) {
    calls::Arguments arguments{calls::Argument{channel, static_cast<double>(channel)}, calls::Argument{0, 0.0}};
    return arguments_of(row, arguments);
}

class Arm64Texts : public ::testing::Test {
protected:
    void SetUp() override {
        skip_without_dll();
        if (IsSkipped()) return;
        host = std::make_unique<EmulatedHost>(REDIVU_WIN_ARM64_DLL);
    }

    GuestText text_of(const Export &row, std::int32_t channel) {
        const std::uint64_t address = host->call_arm64(std::string(row.name), channel_arguments(row, channel)).x0;
        return {address, host->guest().read_c_string(address, kTextLimit), host->guest().read32(address - 4)};
    }

    // The characteristics of the image section an address lies in; 0 outside the image.
    std::uint32_t section_characteristics(std::uint64_t address) const {
        const std::uint64_t base = host->module().base;
        for (const PeSection &section : host->image().sections()) {
            if (address >= base + section.rva && address < base + section.rva + section.virtual_size)
                return section.characteristics | 1;
        }
        return 0;
    }

    std::unique_ptr<EmulatedHost> host;
};

TEST_F(Arm64Texts, ConstantsInReadOnlySectionsCopiesInWritableMemoryWithBytesAndCount) {
    for (const Export &row : export_list::kExports) {
        if (row.result == Result::real || row.result == Result::int32) continue;
        for (const std::int32_t channel : kNamedChannels) {
            const GuestText text = text_of(row, channel);
            const std::string call = std::string(row.name) + "(" + std::to_string(channel) + ")";
            EXPECT_EQ(text.count, text.bytes.size()) << call;
            const std::uint32_t characteristics = section_characteristics(text.address);
            if (row.result == Result::constant_text) {
                ASSERT_NE(characteristics, 0u) << call << " outside the image";
                EXPECT_EQ(characteristics & kSectionWritable, 0u) << call << " in a writable section";
                EXPECT_EQ(text_of(row, channel).address, text.address) << call << ": a constant moved";
            } else {
                EXPECT_TRUE(characteristics == 0 || (characteristics & kSectionWritable) != 0)
                    << call << " returned read-only data";
                EXPECT_NE(text_of(row, channel).address, text.address) << call << ": a copy returned twice";
            }
        }
    }
}

TEST_F(Arm64Texts, EveryCopyReturningExportLeavesACopyIntactForThePromisedCalls) {
    const Export &keeper = *export_list::find("cnead");
    int exports_checked = 0;
    for (const Export &row : export_list::kExports) {
        if (row.result != Result::text_copy) continue;
        const GuestText kept = text_of(keeper, 3);
        const RegisterArguments arguments = channel_arguments(row, 1);
        std::uint32_t survived = 0;
        while (survived < kTextCopySlots) {
            host->call_arm64(std::string(row.name), arguments);
            if (host->guest().read_c_string(kept.address, kTextLimit) != kept.bytes) break;
            ++survived;
        }
        EXPECT_GE(survived, kPromisedFurtherCalls) << row.name;
        ++exports_checked;
    }
    EXPECT_EQ(exports_checked, 16) << "every export that returns a copy";
}

// Consecutive copies lie one slot apart; calls of an export that returns no
// copy between two copies must leave them one slot apart still.
TEST_F(Arm64Texts, ExportsThatReturnNoCopyClaimNoSlot) {
    const Export &keeper = *export_list::find("cnead");
    constexpr int kCallsBetween = 5;
    for (const Export &row : export_list::kExports) {
        if (row.result == Result::text_copy) continue;
        const RegisterArguments arguments = channel_arguments(row, 1);
        bool compared = false;
        // Twice at most: once the ring may wrap between the copies.
        for (int attempt = 0; attempt < 2 && !compared; ++attempt) {
            const std::uint64_t first = text_of(keeper, 3).address;
            const std::uint64_t second = text_of(keeper, 3).address;
            for (int i = 0; i < kCallsBetween; ++i) host->call_arm64(std::string(row.name), arguments);
            const std::uint64_t third = text_of(keeper, 3).address;
            if (first < second && second < third) {
                EXPECT_EQ(third - second, second - first) << row.name << " moved the ring";
                compared = true;
            }
        }
        EXPECT_TRUE(compared) << row.name << ": the copies never came in address order";
    }
}

}  // namespace
}  // namespace redivu::emulated::arm64
