/*
 * Builds a loaded library in guest memory in a fixed order: segments are mapped and filled,
 * pointers rebased, symbols bound, and only then are the final protections set. Exports and
 * initialisers are collected last, as guest addresses in the returned record. Nothing is executed
 * here; each import ends up as either a caller-supplied data address or a stub.
 */
#include "tests/hosts/emulated/host/macho_loader.h"

#include <stdexcept>

#include "tests/hosts/emulated/host/guest_layout.h"

namespace redivu::emulated {
namespace {

using macho::Bind;
using macho::MachOImage;
using macho::Segment;

constexpr std::uint64_t kPageMask = layout::kPageSize - 1;

// Works only for a page size that is a power of two. An exact multiple stays as it is; one byte
// more takes another whole page.
std::uint64_t page_round_up(std::uint64_t size) { return (size + kPageMask) & ~kPageMask; }

bool is_mapped(const Segment &segment) { return segment.memory_size != 0 && segment.initial_protection != 0; }

// Ordinals count from 1, so ordinal 1 is dylibs()[0]. Zero and negative ordinals are special
// values; they are accepted for weak binds alone, which get a marker name that load_macho tests
// for.
std::string library_of(const MachOImage &image, const Bind &bind) {
    if (bind.library_ordinal <= 0) {
        if (bind.kind == macho::BindKind::weak) return "<weak>";
        throw std::runtime_error("Mach-O: " + bind.symbol + " bound by a special ordinal " +
                                 std::to_string(bind.library_ordinal));
    }
    const auto index = static_cast<std::size_t>(bind.library_ordinal - 1);
    if (index >= image.dylibs().size())
        throw std::runtime_error("Mach-O: " + bind.symbol + " bound to library " +
                                 std::to_string(bind.library_ordinal) + " of " + std::to_string(image.dylibs().size()));
    return image.dylibs()[index].path;
}

}  // namespace

// Removes one underscore at most: "__Znwm" becomes "_Znwm", and an empty name stays empty.
std::string c_name_of(const std::string &symbol) {
    return !symbol.empty() && symbol[0] == '_' ? symbol.substr(1) : symbol;
}

LoadedMachO load_macho(GuestMachine &machine, const MachOImage &image, std::uint64_t base, ImportStubs &stubs,
                       const std::map<std::string, std::uint64_t> &data_symbols) {
    if (image.file_type() != MachOImage::kFileTypeDylib) throw std::runtime_error("Mach-O: the slice is not a dylib");
    if ((base & kPageMask) != 0) throw std::runtime_error("Mach-O: a load address off a page boundary");
    LoadedMachO module;
    module.base = base;
    // The subtraction is modulo 2^64, so loading below the linked address gives a negative slide.
    // With first address 0x10000 and base 0x4000 the slide is -0xC000, and address 0x10100 lands
    // at 0x4100.
    module.slide = static_cast<std::int64_t>(base - image.first_address());
    const auto slid = [&](std::uint64_t address) { return address + static_cast<std::uint64_t>(module.slide); };

    for (const Segment &segment : image.segments()) {
        if (!is_mapped(segment)) continue;
        machine.map(slid(segment.address), page_round_up(segment.memory_size), UC_PROT_ALL);
        // The copy is capped at the segment's memory size, so file data cannot run past the
        // mapping; when the file holds less, the remainder is not written.
        const std::uint64_t copied = std::min(segment.file_size, segment.memory_size);
        if (copied != 0) machine.write(slid(segment.address), image.bytes().data() + segment.file_offset, copied);
    }

    for (const macho::Rebase &rebase : macho::rebases_of(image)) {
        const std::uint64_t slot = slid(rebase.address);
        // The slot holds an address as linked; reading it, adding the slide and writing it back
        // makes it valid at the new base. This must happen exactly once per slot.
        machine.write64(slot, slid(machine.read64(slot)));
        module.rebased_slots.push_back(slot);
    }

    for (const Bind &bind : macho::binds_of(image)) {
        BoundSlot bound{bind, library_of(image, bind), slid(bind.address), 0};
        const std::string name = c_name_of(bind.symbol);
        if (bound.library == "<weak>") continue;  // a weak definition's coalescing entry: the library's own copy stays
        // Data symbols are looked up first and by name alone, whatever library the bind names; the
        // rest become stubs.
        if (const auto data = data_symbols.find(name); data != data_symbols.end()) {
            bound.value = data->second;
        } else {
            bound.value = stubs.resolve(bound.library, name);
        }
        // The recorded value includes the addend: a symbol at 0x5000 with addend 16 stores 0x5010.
        bound.value += static_cast<std::uint64_t>(bind.addend);
        machine.write64(bound.slot, bound.value);
        module.bound_slots.push_back(bound);
    }

    for (const Segment &segment : image.segments()) {
        if (!is_mapped(segment)) continue;
        check_uc(uc_mem_protect(machine.engine(), slid(segment.address), page_round_up(segment.memory_size),
                                segment.initial_protection),
                 ("protect segment " + segment.name).c_str());
    }

    // Export offsets count from the start of the image, so they take the base and not the slide.
    for (const macho::ExportedName &exported : image.exported_names()) {
        module.exports[c_name_of(exported.name)] = base + exported.offset;
    }

    for (const macho::Section &section : image.initialiser_sections()) {
        // The section type decides the entry format: 8-byte pointers, or 4-byte offsets from the
        // base. With base 0x100000 an offset of 0x40 means 0x100040. A trailing piece shorter than
        // one entry is ignored.
        const bool pointers = (section.flags & macho::kSectionTypeMask) == macho::kInitPointers;
        const std::uint64_t entry_size = pointers ? 8 : 4;
        for (std::uint64_t at = 0; at + entry_size <= section.size; at += entry_size) {
            const std::uint64_t entry = slid(section.address + at);
            // Pointer entries are used as read, which relies on the rebase pass having already
            // moved them.
            module.initialisers.push_back(pointers ? machine.read64(entry) : base + machine.read32(entry));
        }
    }
    return module;
}

}  // namespace redivu::emulated
