// Loading the Mac library as dyld would, on each slice: the universal file
// holds both slices; each segment is mapped with its own protection and none
// is both writable and executable; every rebased pointer moves with the load
// address and points into the image; every bound slot holds a libSystem stub
// or the stack guard; the export trie names the 44 exports (with their
// leading underscore) and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/hosts/emulated/macos/host_support.h"

namespace redivu::emulated::mac {
namespace {

constexpr const char *kLibSystem = "/usr/lib/libSystem.B.dylib";

class MacLoading : public MacSliceTest {};

TEST(MacUniversalFile, HoldsAnX86_64AndAnArm64SliceAndNothingElse) {
    skip_without_library();
    std::vector<macho::Cpu> cpus = macho::MachOImage::slices_in_file(library_path());
    std::vector<std::string> names;
    for (const macho::Cpu cpu : cpus) names.push_back(macho::cpu_name(cpu));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"arm64", "x86_64"}));
}

TEST_P(MacLoading, SegmentsMappedWithTheirProtectionsNoneWritableAndExecutable) {
    EmulatedHost host = load(GetParam());
    const std::int64_t slide = host.macho_module().slide;
    uc_mem_region *regions = nullptr;
    std::uint32_t count = 0;
    check_uc(uc_mem_regions(host.guest().engine(), &regions, &count), "uc_mem_regions");
    int mapped = 0;
    for (const macho::Segment &segment : host.macho_image().segments()) {
        if (segment.memory_size == 0 || segment.initial_protection == 0) continue;
        ++mapped;
        const std::uint64_t start = segment.address + static_cast<std::uint64_t>(slide);
        EXPECT_FALSE((segment.initial_protection & macho::kProtWrite) != 0 &&
                     (segment.initial_protection & macho::kProtExecute) != 0)
            << segment.name << " is writable and executable";
        bool found = false;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (start < regions[i].begin || start > regions[i].end) continue;
            found = true;
            EXPECT_EQ(regions[i].perms, segment.initial_protection) << segment.name;
        }
        EXPECT_TRUE(found) << segment.name << " not mapped";
    }
    uc_free(regions);
    EXPECT_GE(mapped, 3) << "a text, a data and a link-edit segment at least";
}

TEST_P(MacLoading, EveryRebasedPointerMovesWithTheLoadAddressAndPointsIntoTheImage) {
    EmulatedHost low = load(GetParam());
    EmulatedHost high = load(GetParam(), kHighBase);
    const LoadedMachO &a = low.macho_module();
    const LoadedMachO &b = high.macho_module();
    ASSERT_EQ(a.rebased_slots.size(), b.rebased_slots.size());
    ASSERT_FALSE(a.rebased_slots.empty()) << "no pointer to move: the rebase stream was not read";
    std::uint64_t image_end = 0;
    for (const macho::Segment &segment : low.macho_image().segments())
        image_end = std::max(image_end, segment.address + segment.memory_size);
    const std::uint64_t difference = b.base - a.base;
    // A lazy pointer is rebased (to dyld's helper) and then bound at once: it holds its stub.
    std::set<std::uint64_t> bound;
    for (const BoundSlot &slot : a.bound_slots) bound.insert(slot.slot);
    for (std::size_t i = 0; i < a.rebased_slots.size(); ++i) {
        if (bound.count(a.rebased_slots[i]) != 0) continue;
        const std::uint64_t at_low = low.guest().read64(a.rebased_slots[i]);
        const std::uint64_t at_high = high.guest().read64(b.rebased_slots[i]);
        EXPECT_EQ(at_high - at_low, difference) << "pointer " << i << " at 0x" << std::hex << a.rebased_slots[i];
        EXPECT_TRUE(at_low >= a.base && at_low < a.base + image_end)
            << "pointer " << i << " = 0x" << std::hex << at_low << " outside the image";
    }
}

TEST_P(MacLoading, EveryBoundSlotHoldsALibSystemStubOrTheStackGuard) {
    EmulatedHost host = load(GetParam());
    const LoadedMachO &module = host.macho_module();
    ASSERT_FALSE(module.bound_slots.empty()) << "no bind at all: the bind streams were not read";
    std::set<std::uint64_t> data;
    for (const auto &[name, address] : host.darwin().data_symbols()) data.insert(address);
    for (std::size_t i = 0; i < module.bound_slots.size(); ++i) {
        const BoundSlot &bound = module.bound_slots[i];
        EXPECT_EQ(bound.library, kLibSystem) << i << ": " << bound.bind.symbol;
        EXPECT_EQ(host.guest().read64(bound.slot), bound.value) << i << ": " << bound.bind.symbol;
        EXPECT_TRUE(data.count(bound.value) != 0 || host.guest().read64(bound.slot) != 0)
            << i << ": " << bound.bind.symbol << " bound to nothing";
        if (data.count(bound.value) == 0) {
            // The stub region holds the slots ImportStubs hands out.
            EXPECT_GE(bound.value, layout::kStubBase) << i << ": " << bound.bind.symbol;
            EXPECT_LT(bound.value, layout::kStubBase + layout::kStubRegionSize) << i << ": " << bound.bind.symbol;
        }
    }
}

// Every slot of the symbol-pointer sections (the GOT and the lazy pointers the
// stubs jump through) holds a stub or the stack guard once loaded: none is
// left to dyld's binder or to the stub helper.
TEST_P(MacLoading, EverySymbolPointerHoldsAStubOrTheStackGuard) {
    constexpr std::uint32_t kNonLazyPointers = 0x06;
    constexpr std::uint32_t kLazyPointers = 0x07;
    EmulatedHost host = load(GetParam(), kHighBase);
    std::set<std::uint64_t> data;
    for (const auto &[name, address] : host.darwin().data_symbols()) data.insert(address);
    const auto slide = static_cast<std::uint64_t>(host.macho_module().slide);
    int slots = 0;
    for (const macho::Segment &segment : host.macho_image().segments()) {
        for (const macho::Section &section : segment.sections) {
            const std::uint32_t type = section.flags & macho::kSectionTypeMask;
            if (type != kNonLazyPointers && type != kLazyPointers) continue;
            for (std::uint64_t at = 0; at + 8 <= section.size; at += 8, ++slots) {
                const std::uint64_t value = host.guest().read64(section.address + slide + at);
                EXPECT_TRUE(data.count(value) != 0 ||
                            (value >= layout::kStubBase && value < layout::kStubBase + layout::kStubRegionSize))
                    << section.name << "[" << at / 8 << "] = 0x" << std::hex << value;
            }
        }
    }
    EXPECT_GT(slots, 0) << "no symbol pointer section";
}

TEST_P(MacLoading, TheExportTrieNamesTheExportsWithTheirUnderscoreAndNothingElse) {
    EmulatedHost host = load(GetParam());
    std::set<std::string> trie;
    for (const macho::ExportedName &exported : host.macho_image().exported_names()) trie.insert(exported.name);
    std::set<std::string> wanted;
    for (const Export &row : export_list::kExports) wanted.insert("_" + std::string(row.name));
    EXPECT_EQ(trie, wanted);
    for (const Export &row : export_list::kExports) {
        const std::uint64_t address = host.export_address(std::string(row.name));
        EXPECT_GE(address, host.module().base) << row.name;
    }
}

TEST_P(MacLoading, InitialisersRanAndTheLibraryIsAttached) {
    EmulatedHost host = load(GetParam());
    EXPECT_EQ(host.process_attach_result(), 1u);
    std::printf("%s slice: %zu initialisers, %zu rebases, %zu binds\n", GetParam().name,
                host.macho_module().initialisers.size(), host.macho_module().rebased_slots.size(),
                host.macho_module().bound_slots.size());
    for (const std::uint64_t initialiser : host.macho_module().initialisers) {
        EXPECT_GE(initialiser, host.module().base);
    }
}

// The ring of copies is constant initialised: loading the slice runs none of
// its code (the loader above would run any it named).
TEST_P(MacLoading, NamesNoInitialiser) {
    EmulatedHost host = load(GetParam());
    EXPECT_TRUE(host.macho_module().initialisers.empty())
        << GetParam().name << " slice: " << host.macho_module().initialisers.size() << " initialisers";
}

INSTANTIATE_TEST_SUITE_P(Slices, MacLoading, ::testing::ValuesIn(kSlices), slice_name);

}  // namespace
}  // namespace redivu::emulated::mac
