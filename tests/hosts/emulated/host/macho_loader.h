// Maps one slice of a Mac library into the machine at a chosen address, as
// dyld would: each segment with its initial protection, every pointer of the
// rebase stream moved by the slide, every slot of the bind, weak-bind and
// lazy-bind streams given its symbol's address (lazy ones at once, so no call
// ever reaches dyld's binder), the exports read from the export trie.
// Functions resolve to import stubs, data symbols to the addresses the host
// gives. Running the initialisers is the host's job (they are calls).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/hosts/emulated/host/guest_machine.h"
#include "tests/hosts/emulated/host/import_stubs.h"
#include "tests/support/file_images/macho_fixups.h"
#include "tests/support/file_images/macho_image.h"

namespace redivu::emulated {

struct BoundSlot {
    macho::Bind bind;
    std::string library;  // the dylib its ordinal names
    std::uint64_t slot;   // slid
    std::uint64_t value;  // what was written there
};

struct LoadedMachO {
    std::uint64_t base = 0;                        // where the first mapped segment (the header) lies
    std::int64_t slide = 0;                        // base minus the first segment's own address
    std::map<std::string, std::uint64_t> exports;  // name without its leading underscore -> address
    std::vector<std::uint64_t> rebased_slots;      // slid addresses
    std::vector<BoundSlot> bound_slots;
    std::vector<std::uint64_t> initialisers;  // addresses, in file order
};

// Throws std::runtime_error when a segment cannot be mapped, a fixup cannot be
// applied, or a bind names a library beyond the file's list.
LoadedMachO load_macho(GuestMachine &machine, const macho::MachOImage &image, std::uint64_t base, ImportStubs &stubs,
                       const std::map<std::string, std::uint64_t> &data_symbols);

// A symbol's C name: the Mach-O name without its one leading underscore.
std::string c_name_of(const std::string &symbol);

}  // namespace redivu::emulated
