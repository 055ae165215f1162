// Texts of the Mac library on each slice, by the checks of
// guest_text_checks.h: constants in a read-only segment that stay put, copies
// in writable memory with their count and never returned twice, and the ring
// of copies. The memory a text lies in is told by the segments' protections.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/hosts/emulated/guest_text_checks.h"
#include "tests/hosts/emulated/macos/host_support.h"

namespace redivu::emulated::mac {
namespace {

class MacTexts : public MacSliceTest, public GuestTexts {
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

    std::uint64_t call(const Export &row, const RegisterArguments &arguments) override {
        return mac::call(*host, std::string(row.name), arguments).integer;
    }

    // By the initial protection of the segment the address lies in.
    TextMemory memory_at(std::uint64_t address) const override {
        const std::int64_t slide = host->macho_module().slide;
        for (const macho::Segment &segment : host->macho_image().segments()) {
            const std::uint64_t start = segment.address + static_cast<std::uint64_t>(slide);
            if (address >= start && address < start + segment.memory_size)
                return (segment.initial_protection & macho::kProtWrite) != 0 ? TextMemory::writable
                                                                             : TextMemory::read_only;
        }
        return TextMemory::outside_image;
    }

    GuestMachine &guest() override { return host->guest(); }

    std::unique_ptr<EmulatedHost> host;
};

TEST_P(MacTexts, ConstantsInReadOnlySegmentsCopiesInWritableMemoryWithBytesAndCount) {
    check_constants_and_copies(*this);
}

TEST_P(MacTexts, EveryCopyReturningExportLeavesACopyIntactForThePromisedCalls) {
    check_copies_survive_promised_calls(*this);
}

TEST_P(MacTexts, ExportsThatReturnNoCopyClaimNoSlot) { check_exports_without_copies_claim_no_slot(*this); }

INSTANTIATE_TEST_SUITE_P(Slices, MacTexts, ::testing::ValuesIn(kSlices), slice_name);

}  // namespace
}  // namespace redivu::emulated::mac
