// The ARM64 DLL as a file and as the host loads it: machine and hardening,
// the export directory (the shared check of tests/support/file_images/export_directory.h),
// imports from system DLLs only, relocations applied at another base (above
// 4 GiB, so a relocation that kept only 32 bits would show), every import
// slot bound to a stub, and the entry point for attach and detach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/hosts/emulated/arm64/host_support.h"
#include "tests/hosts/emulated/host/guest_layout.h"
#include "tests/support/file_images/export_directory.h"

namespace redivu::emulated::arm64 {
namespace {

using pe::PeImage;
using pe::PeImport;

// A multiple of 64 KiB, as Windows requires of an image base, with bits set above the low 32, so
// the difference from a lower base does not fit in 32 bits.
constexpr std::uint64_t kRelocatedBase = 0x00007FF612340000;
constexpr std::uint32_t kTrue = 1;
// Names are looked up here after lowercase(), so an entry with a capital letter would never match.
const std::set<std::string> kSystemDlls = {"kernel32.dll", "user32.dll", "winmm.dll", "msvcrt.dll"};

// Takes a copy, so the caller still has the original spelling for its failure message. The
// lambda's unsigned char matters: std::tolower is undefined for a negative char.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

class Arm64File : public ::testing::Test {
protected:
    // GTEST_SKIP inside the helper returns from the helper alone. The test body is still skipped,
    // but any step added after this call would run unless it checks IsSkipped() first.
    void SetUp() override { skip_without_dll(); }
};

TEST_F(Arm64File, IsAnArm64Pe32PlusDllWithRelocationsAslrAndNx) {
    const PeImage image = PeImage::from_file(REDIVU_WIN_ARM64_DLL);
    EXPECT_EQ(image.machine(), PeImage::kMachineArm64);
    EXPECT_TRUE(image.is_pe32_plus());
    EXPECT_NE(image.characteristics() & PeImage::kCharacteristicDll, 0);
    EXPECT_NE(image.characteristics() & PeImage::kCharacteristicLargeAddressAware, 0);
    // The stripped flag and the table are checked separately, because a DLL can claim a dynamic
    // base and still be immovable when it carries no relocations.
    EXPECT_EQ(image.characteristics() & PeImage::kCharacteristicRelocsStripped, 0);
    EXPECT_FALSE(image.relocated_quadwords().empty());
    for (const std::uint16_t flag : {PeImage::kDllDynamicBase, PeImage::kDllHighEntropyVa, PeImage::kDllNxCompat}) {
        EXPECT_NE(image.dll_characteristics() & flag, 0)
            << std::hex << image.dll_characteristics() << " lacks " << flag;
    }
    EXPECT_FALSE(image.tls()) << "static TLS needs a runtime's support";
}

TEST_F(Arm64File, ExportDirectoryMatchesTheExportList) {
    const PeImage image = PeImage::from_file(REDIVU_WIN_ARM64_DLL);
    const std::vector<std::string> findings = pe::export_directory_findings(image);
    // An empty list is a pass; each finding becomes its own failure, so one run shows them all.
    for (std::size_t row = 0; row < findings.size(); ++row) ADD_FAILURE() << "finding " << row << ": " << findings[row];
}

TEST_F(Arm64File, ImportsOnlyFromSystemDllsAndByName) {
    const std::vector<PeImport> imports = PeImage::from_file(REDIVU_WIN_ARM64_DLL).imports();
    // Without this an empty import list would pass, since the loop below would check nothing.
    ASSERT_FALSE(imports.empty());
    for (std::size_t i = 0; i < imports.size(); ++i) {
        EXPECT_TRUE(kSystemDlls.contains(lowercase(imports[i].dll)))
            << "row " << i << ": " << imports[i].dll << "!" << imports[i].name;
        EXPECT_FALSE(imports[i].name.empty()) << "row " << i << ": import by ordinal from " << imports[i].dll;
    }
}

class Arm64Loading : public ::testing::Test {
protected:
    void SetUp() override { skip_without_dll(); }
};

TEST_F(Arm64Loading, ProcessAttachAndDetachSucceedAtEitherBase) {
    // Base 0 asks the host for the image's preferred base. Each base gets a fresh host, so no
    // state carries over.
    for (const std::uint64_t base : {std::uint64_t{0}, kRelocatedBase}) {
        HostOptions options;
        options.base = base;
        EmulatedHost host(REDIVU_WIN_ARM64_DLL, options);
        ASSERT_TRUE(host.is_arm64());
        EXPECT_EQ(host.process_attach_result(), kTrue) << std::hex << base;
        // Checked before detach, so a recorded call can only come from loading.
        EXPECT_TRUE(host.platform().calls.empty()) << "loading reached a platform service";
        EXPECT_EQ(host.process_detach(), kTrue) << std::hex << base;
    }
}

TEST_F(Arm64Loading, RelocationsMoveEveryAddressWordByTheBaseDifference) {
    EmulatedHost preferred(REDIVU_WIN_ARM64_DLL);
    HostOptions options;
    options.base = kRelocatedBase;
    EmulatedHost moved(REDIVU_WIN_ARM64_DLL, options);
    // If the move had not happened, delta could be 0 and the comparisons below would hold without
    // testing any relocation.
    ASSERT_EQ(moved.module().base, kRelocatedBase);
    const std::uint64_t delta = moved.module().base - preferred.module().base;
    const std::vector<std::uint32_t> places = preferred.image().relocated_quadwords();
    ASSERT_FALSE(places.empty());
    for (const std::uint32_t rva : places) {
        const std::uint64_t before = preferred.guest().read64(preferred.module().base + rva);
        const std::uint64_t after = moved.guest().read64(moved.module().base + rva);
        // For example, with a preferred base of 0x180000000 delta is 0x7FF492340000, and a word
        // 0x180003000 must become 0x7FF612343000.
        EXPECT_EQ(after - before, delta) << "relocated word at rva 0x" << std::hex << rva;
        // Every relocated word points into the image.
        EXPECT_GE(after, moved.module().base) << std::hex << rva;
        // The bound is exclusive, so a pointer one past the end of the image fails too.
        EXPECT_LT(after, moved.module().base + moved.image().size_of_image()) << std::hex << rva;
    }
    for (const auto &[name, address] : preferred.module().exports) {
        EXPECT_EQ(moved.module().exports.at(name) - address, delta) << name;
    }
}

TEST_F(Arm64Loading, EveryImportSlotHoldsItsOwnStub) {
    EmulatedHost host(REDIVU_WIN_ARM64_DLL);
    std::set<std::uint64_t> stubs;
    for (const PeImport &import : host.image().imports()) {
        const std::uint64_t slot = host.guest().read64(host.module().base + import.slot_rva);
        EXPECT_GE(slot, layout::kStubBase) << import.name;
        EXPECT_LT(slot, layout::kStubBase + layout::kStubRegionSize) << import.name;
        // insert() gives false for an address already in the set, so two slots holding one stub
        // fail even when both lie in the stub region.
        EXPECT_TRUE(stubs.insert(slot).second) << import.name << " shares a stub";
    }
}

}  // namespace
}  // namespace redivu::emulated::arm64
