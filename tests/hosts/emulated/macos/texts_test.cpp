// Texts of the Mac library on each slice: constants in a read-only segment
// that stay put, copies in writable memory with their count and never
// returned twice, and the ring of copies: a copy survives at least the
// promised number of further calls of each copy-returning export, and the
// exports that return no copy claim no slot.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exports/text_copies.h"
#include "tests/hosts/emulated/macos/host_support.h"

namespace redivu::emulated::mac {
namespace {

constexpr std::int32_t kNamedChannels[] = {0, 1, 3, 7};
constexpr int kCopyReturningExports = 16;

struct GuestText {
    std::uint64_t address;
    std::string bytes;
    std::uint32_t count;
};

RegisterArguments channel_arguments(const Export &row, std::int32_t channel) {
    const calls::Arguments arguments{calls::Argument{channel, static_cast<double>(channel)}, calls::Argument{0, 0.0}};
    return arguments_of(row, arguments);
}

class MacTexts : public MacSliceTest {
protected:
    void SetUp() override {
        MacSliceTest::SetUp();
        if (IsSkipped()) return;
        host = std::make_unique<EmulatedHost>(library_path(), [&] {
            HostOptions options;
            options.macho_slice = GetParam().cpu;
            return options;
        }());
    }

    GuestText text_of(const Export &row, std::int32_t channel) {
        const std::uint64_t address = mac::call(*host, std::string(row.name), channel_arguments(row, channel)).integer;
        return {address, host->guest().read_c_string(address, kTextLimit), host->guest().read32(address - 4)};
    }

    // The initial protection of the segment an address lies in; -1 outside the image.
    std::int64_t protection_at(std::uint64_t address) const {
        const std::int64_t slide = host->macho_module().slide;
        for (const macho::Segment &segment : host->macho_image().segments()) {
            const std::uint64_t start = segment.address + static_cast<std::uint64_t>(slide);
            if (address >= start && address < start + segment.memory_size) return segment.initial_protection;
        }
        return -1;
    }

    std::unique_ptr<EmulatedHost> host;
};

TEST_P(MacTexts, ConstantsInReadOnlySegmentsCopiesInWritableMemoryWithBytesAndCount) {
    for (const Export &row : export_list::kExports) {
        if (row.result == Result::real || row.result == Result::int32) continue;
        for (const std::int32_t channel : kNamedChannels) {
            const GuestText text = text_of(row, channel);
            const std::string call = std::string(row.name) + "(" + std::to_string(channel) + ")";
            EXPECT_EQ(text.count, text.bytes.size()) << call;
            const std::int64_t protection = protection_at(text.address);
            if (row.result == Result::constant_text) {
                ASSERT_NE(protection, -1) << call << " outside the image";
                EXPECT_EQ(protection & macho::kProtWrite, 0) << call << " in a writable segment";
                EXPECT_EQ(text_of(row, channel).address, text.address) << call << ": a constant moved";
            } else {
                EXPECT_TRUE(protection == -1 || (protection & macho::kProtWrite) != 0)
                    << call << " returned read-only data";
                EXPECT_NE(text_of(row, channel).address, text.address) << call << ": a copy returned twice";
            }
        }
    }
}

TEST_P(MacTexts, EveryCopyReturningExportLeavesACopyIntactForThePromisedCalls) {
    const Export &keeper = *export_list::find("cnead");
    int exports_checked = 0;
    for (const Export &row : export_list::kExports) {
        if (row.result != Result::text_copy) continue;
        const GuestText kept = text_of(keeper, 3);
        const RegisterArguments arguments = channel_arguments(row, 1);
        const std::uint64_t address = host->export_address(std::string(row.name));
        std::uint32_t survived = 0;
        while (survived < kTextCopySlots) {
            mac::call_address(*host, address, arguments);
            if (host->guest().read_c_string(kept.address, kTextLimit) != kept.bytes) break;
            ++survived;
        }
        EXPECT_GE(survived, kPromisedFurtherCalls) << row.name;
        ++exports_checked;
    }
    EXPECT_EQ(exports_checked, kCopyReturningExports) << "every export that returns a copy";
}

// Consecutive copies lie one slot apart; calls of an export that returns no
// copy between two copies must leave them one slot apart still.
TEST_P(MacTexts, ExportsThatReturnNoCopyClaimNoSlot) {
    const Export &keeper = *export_list::find("cnead");
    constexpr int kCallsBetween = 5;
    for (const Export &row : export_list::kExports) {
        if (row.result == Result::text_copy) continue;
        const RegisterArguments arguments = channel_arguments(row, 1);
        bool compared = false;
        for (int attempt = 0; attempt < 2 && !compared; ++attempt) {
            const std::uint64_t first = text_of(keeper, 3).address;
            const std::uint64_t second = text_of(keeper, 3).address;
            for (int i = 0; i < kCallsBetween; ++i) mac::call(*host, std::string(row.name), arguments);
            const std::uint64_t third = text_of(keeper, 3).address;
            if (first < second && second < third) {
                EXPECT_EQ(third - second, second - first) << row.name << " moved the ring";
                compared = true;
            }
        }
        EXPECT_TRUE(compared) << row.name << ": the copies never came in address order";
    }
}

INSTANTIATE_TEST_SUITE_P(Slices, MacTexts, ::testing::ValuesIn(kSlices), slice_name);

}  // namespace
}  // namespace redivu::emulated::mac
