// Texts of the ARM64 DLL, by the checks of guest_text_checks.h: constants in
// read-only sections that stay put, copies in writable memory, and the ring
// of copies. The memory a text lies in is told by the image's sections.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/hosts/emulated/arm64/host_support.h"
#include "tests/hosts/emulated/guest_text_checks.h"

namespace redivu::emulated::arm64 {
namespace {

constexpr std::uint32_t kSectionWritable = 0x80000000;

class Arm64Texts : public ::testing::Test, public GuestTexts {
protected:
    void SetUp() override {
        skip_without_dll();
        if (IsSkipped()) return;
        host = std::make_unique<EmulatedHost>(REDIVU_WIN_ARM64_DLL);
    }

    std::uint64_t call(const Export &row, const RegisterArguments &arguments) override {
        return host->call_arm64(std::string(row.name), arguments).x0;
    }

    // By the characteristics of the image section the address lies in.
    TextMemory memory_at(std::uint64_t address) const override {
        const std::uint64_t base = host->module().base;
        for (const PeSection &section : host->image().sections()) {
            if (address >= base + section.rva && address < base + section.rva + section.virtual_size)
                return (section.characteristics & kSectionWritable) != 0 ? TextMemory::writable : TextMemory::read_only;
        }
        return TextMemory::outside_image;
    }

    GuestMachine &guest() override { return host->guest(); }

    std::unique_ptr<EmulatedHost> host;
};

TEST_F(Arm64Texts, ConstantsInReadOnlySectionsCopiesInWritableMemoryWithBytesAndCount) {
    check_constants_and_copies(*this);
}

TEST_F(Arm64Texts, EveryCopyReturningExportLeavesACopyIntactForThePromisedCalls) {
    check_copies_survive_promised_calls(*this);
}

TEST_F(Arm64Texts, ExportsThatReturnNoCopyClaimNoSlot) { check_exports_without_copies_claim_no_slot(*this); }

}  // namespace
}  // namespace redivu::emulated::arm64
