// What a file handed to the probe is, read from its ELF, PE or Mach-O header:
// the system whose loader takes it, the processors it is built for and, for
// Linux, the C library it needs. A library the system refuses to load because
// it is of another processor, system or C library is named so, with what this
// probe is and the library that fits it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/probe/elf_needed.h"

namespace redivu::probe {

// The bytes read from the start of a file: enough for every header below
// (a PE header sits where the DOS header's last field points; a universal
// Mach-O file's first slice begins at its alignment, 16 KiB at most).
inline constexpr std::size_t kHeaderBytesRead = 64 * 1024;

struct FileIdentity {
    std::string role;                     // "library", "program" or "file"
    std::string system;                   // "Linux", "Windows", "macOS", ...
    std::vector<std::string> processors;  // one, or each slice of a universal file
    std::string c_library;                // Linux: "glibc" or "musl"; empty when unknown
};

// What the first bytes of a file say it is; nothing when they are no ELF, PE
// or Mach-O header.
std::optional<FileIdentity> identify_file(std::span<const unsigned char> head);

// The same, reading what lies beyond `head` (an ELF's dynamic section)
// through `read_at`.
std::optional<FileIdentity> identify_file(std::span<const unsigned char> head, const ReadAt &read_at);

// The same, read from the file at `path`; nothing when it cannot be read.
std::optional<FileIdentity> identify_file(const std::filesystem::path &path);

// The system, processor and C library this probe was built for, and the
// dist/ folder that holds the library built for the same.
struct ProbeIdentity {
    std::string_view system;
    std::string_view processor;
    std::string_view c_library;  // "glibc", "musl"; empty off Linux
    std::string_view dist_folder;
};

ProbeIdentity this_probe();

// "an aarch64 Linux library", "a macOS library for x86_64 and arm64".
std::string describe(const FileIdentity &identity);

// Why this probe cannot load `identity`: it is of another system or
// processor ("it is an aarch64 Linux library; this probe is x86_64 Linux: use
// dist/linux-x86_64/libredivu_syst_Kv.so"), or of this one for another C
// library ("it is an x86_64 Linux library for musl; this probe is x86_64
// Linux with glibc: use ..."); empty when it is this probe's own kind, or its
// C library is unknown, and only the system can say what is wrong with it.
std::string foreign_file_reason(const FileIdentity &identity, const ProbeIdentity &probe,
                                std::string_view library_file_name);

}  // namespace redivu::probe
