// A read-only view of one slice of a Mach-O file: the universal (fat) wrapper
// is opened and the slice of the asked processor taken out of it, or a thin
// file taken whole. It gives the segments with their sections and
// protections, the dynamic libraries named, the link-edit streams the loader
// applies (rebase, bind, weak and lazy bind opcodes; a file with chained
// fixups is recognised and named), the exported names from the export trie,
// and the initialiser sections. The one Mach-O reader of the suites.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace redivu::macho {

// The processors of the two slices, as the headers name them.
enum class Cpu : std::uint32_t { x86_64 = 0x01000007, arm64 = 0x0100000C };

const char *cpu_name(Cpu cpu);

// The memory protection bits of a segment (read 1, write 2, execute 4).
inline constexpr std::uint32_t kProtRead = 1;
inline constexpr std::uint32_t kProtWrite = 2;
inline constexpr std::uint32_t kProtExecute = 4;

// Section types (the low byte of a section's flags) that hold initialisers.
inline constexpr std::uint32_t kSectionTypeMask = 0xFF;
inline constexpr std::uint32_t kInitPointers = 0x09;  // 8-byte function pointers
inline constexpr std::uint32_t kInitOffsets = 0x16;   // 4-byte offsets from the image's start

struct Section {
    std::string segment;
    std::string name;
    std::uint64_t address;  // unslid
    std::uint64_t size;
    std::uint32_t file_offset;
    std::uint32_t flags;
};

struct Segment {
    std::string name;
    std::uint64_t address;  // unslid
    std::uint64_t memory_size;
    std::uint64_t file_offset;
    std::uint64_t file_size;
    std::uint32_t max_protection;
    std::uint32_t initial_protection;
    std::vector<Section> sections;
};

struct Dylib {
    std::string path;
    std::uint32_t current_version;
    std::uint32_t compatibility_version;
};

struct ExportedName {
    std::string name;      // as in the trie, with its leading underscore
    std::uint64_t offset;  // from the image's start
    std::uint64_t flags;
};

// A byte range of the slice's link-edit data.
struct ByteRange {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

struct DyldInfo {
    ByteRange rebase, bind, weak_bind, lazy_bind, exports;
};

class MachOImage {
public:
    static constexpr std::uint32_t kFileTypeDylib = 6;

    // Throws std::runtime_error when the file cannot be read, is neither a
    // universal nor a 64-bit Mach-O file, or holds no slice for `cpu`.
    static MachOImage from_file(const std::string &path, Cpu cpu);
    // The processors of a universal file's slices, in file order (one for a thin file).
    static std::vector<Cpu> slices_in_file(const std::string &path);
    // True when the file starts as a universal or 64-bit Mach-O file does.
    static bool is_macho_file(const std::string &path);

    Cpu cpu() const { return cpu_; }
    std::uint32_t file_type() const { return file_type_; }
    const std::vector<std::uint8_t> &bytes() const { return bytes_; }  // the slice alone
    const std::vector<Segment> &segments() const { return segments_; }
    const std::vector<Dylib> &dylibs() const { return dylibs_; }  // LC_LOAD_DYLIB and kin, ordinal 1 first
    const std::optional<Dylib> &identity() const { return identity_; }
    const std::optional<DyldInfo> &dyld_info() const { return dyld_info_; }
    bool has_chained_fixups() const { return has_chained_fixups_; }
    std::vector<ExportedName> exported_names() const;
    std::vector<Section> initialiser_sections() const;
    // The bytes of a link-edit range; throws when it leaves the slice.
    std::vector<std::uint8_t> range(ByteRange range) const;
    // The unslid address of the first segment mapped (skipping a page zero).
    std::uint64_t first_address() const;

private:
    void parse_load_commands();

    Cpu cpu_ = Cpu::arm64;
    std::uint32_t file_type_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::vector<Segment> segments_;
    std::vector<Dylib> dylibs_;
    std::optional<Dylib> identity_;
    std::optional<DyldInfo> dyld_info_;
    ByteRange exports_trie_;
    bool has_chained_fixups_ = false;
};

}  // namespace redivu::macho
