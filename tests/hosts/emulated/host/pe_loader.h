// Maps a PE image into the machine at a chosen base: sections with their
// protections, base relocations applied, imports bound to stubs, static TLS
// set up for each thread. Running the entry point and the TLS callbacks is
// the host's job (they are calls like any other).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/hosts/emulated/host/import_stubs.h"
#include "tests/hosts/emulated/host/x86_machine.h"
#include "tests/support/file_images/pe_image.h"

namespace redivu::emulated {

using pe::PeExport;
using pe::PeImage;
using pe::PeImport;
using pe::PeSection;
using pe::PeTlsDirectory;

struct LoadedModule {
    std::uint64_t base;
    std::uint64_t entry_point;
    std::map<std::string, std::uint64_t> exports;  // name -> address
    std::vector<std::uint32_t> tls_callbacks;
    std::optional<PeTlsDirectory> tls;  // addresses already relocated
};

// Throws std::runtime_error unless `image` is a DLL of the machine's kind:
// PE32 for x86 (HIGHLOW relocations, 4-byte import slots), PE32+ for ARM64
// and x64 (DIR64 relocations, 8-byte import slots, no static TLS).
LoadedModule load_module(GuestMachine &machine, const PeImage &image, std::uint64_t base, ImportStubs &stubs);

// Gives `thread` its own copy of the module's static TLS data.
void set_up_thread_tls(X86Machine &machine, const LoadedModule &module, const GuestThread &thread);

}  // namespace redivu::emulated
