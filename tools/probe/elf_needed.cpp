/*
 * Follows an ELF file from its header to the names of the libraries it needs. The class and
 * byte-order bytes pick a layout, the program headers give the loaded segments and the dynamic
 * one, and the dynamic entries give name offsets and the address of the string table. That address
 * is a memory address, so it is mapped back to a file offset through the loaded segments before a
 * name can be read. A step that fails ends the walk with an empty list, while a single unusable
 * name is skipped.
 */
#include "tools/probe/elf_needed.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "tools/probe/header_field.h"

namespace redivu::probe {
namespace {

constexpr std::size_t kElfClass = 4, kElfData = 5;
constexpr unsigned char kElfClass64 = 2, kElfBigEndian = 2;
constexpr std::uint32_t kProgramLoad = 1, kProgramDynamic = 2;         // PT_LOAD, PT_DYNAMIC
constexpr std::uint64_t kDynamicEnd = 0, kDynamicNeeded = 1;           // DT_NULL, DT_NEEDED
constexpr std::uint64_t kDynamicStrings = 5, kDynamicStringSize = 10;  // DT_STRTAB, DT_STRSZ

// Bounds on what is read: a dynamic section holds a few dozen entries and a
// library's name is short; a file that claims more is not followed further.
constexpr std::size_t kMostProgramHeaderBytes = 64 * 1024;
// In the 64-bit layout, with 16 bytes to an entry, this leaves room for 4096 dynamic entries.
constexpr std::size_t kMostDynamicBytes = 64 * 1024;
constexpr std::size_t kMostNeeded = 64;
constexpr std::size_t kMostNameBytes = 256;

// Where the fields this reads sit, in the 32- and the 64-bit layout.
struct ElfLayout {
    std::size_t program_offset, program_entry_size, program_count;  // in the ELF header
    std::size_t smallest_program_entry;
    std::size_t segment_type, segment_offset, segment_address, segment_file_size;  // in a program header
    std::size_t word;                                                              // a dynamic entry's tag and value
};
// The values follow the field order of ElfLayout. The last one is the word size: 4 makes a dynamic
// entry 8 bytes long, 8 makes it 16.
constexpr ElfLayout kElf32{28, 42, 44, 32, 0, 4, 8, 16, 4};
constexpr ElfLayout kElf64{32, 54, 56, 56, 0, 8, 16, 32, 8};

struct Segment {
    std::uint64_t offset, address, file_size;
};

// The file offset of `address` within one of the loaded segments, with the
// bytes the segment holds from there; nothing when no segment holds it.
std::optional<Segment> file_place(const std::vector<Segment> &loads, std::uint64_t address) {
    // A segment at file offset 0x1000 with address 0x2000 and file size 0x500 puts address 0x2100
    // at file offset 0x1100, with 0x400 bytes left.
    for (const Segment &load : loads) {
        if (address < load.address) continue;
        const std::uint64_t into = address - load.address;
        // Memory past file_size has no bytes in the file. The second test finds an overflowing sum
        // without computing it.
        if (into >= load.file_size || load.offset > std::numeric_limits<std::uint64_t>::max() - into) continue;
        return Segment{load.offset + into, address, load.file_size - into};
    }
    return std::nullopt;
}

struct DynamicSection {
    std::vector<std::uint64_t> needed;  // offsets into the string table
    std::optional<std::uint64_t> strings_address;
    std::uint64_t strings_size = 0;
};

DynamicSection read_dynamic(std::span<const unsigned char> bytes, const ElfLayout &layout, bool big_endian) {
    DynamicSection dynamic;
    const std::size_t entry = 2 * layout.word;
    // A partial entry at the end is ignored, so both fields lie within the bytes and can be
    // dereferenced.
    for (std::size_t at = 0; at + entry <= bytes.size(); at += entry) {
        const std::uint64_t tag = *header_field(bytes, at, layout.word, big_endian);
        const std::uint64_t value = *header_field(bytes, at + layout.word, layout.word, big_endian);
        if (tag == kDynamicEnd) break;
        // The string table's own entry may come later, so offsets are only collected here and
        // resolved once the section has been read.
        if (tag == kDynamicNeeded && dynamic.needed.size() < kMostNeeded) dynamic.needed.push_back(value);
        if (tag == kDynamicStrings) dynamic.strings_address = value;
        if (tag == kDynamicStringSize) dynamic.strings_size = value;
    }
    return dynamic;
}

}  // namespace

std::vector<std::string> elf_needed_libraries(std::span<const unsigned char> head, const ReadAt &read_at) {
    if (head.size() <= kElfData) return {};
    const ElfLayout &layout = head[kElfClass] == kElfClass64 ? kElf64 : kElf32;
    const bool big_endian = head[kElfData] == kElfBigEndian;
    const auto table = header_field(head, layout.program_offset, layout.word, big_endian);
    const auto entry_size = header_field(head, layout.program_entry_size, 2, big_endian);
    const auto count = header_field(head, layout.program_count, 2, big_endian);
    // The minimum size is what lets the loop below dereference its fields: the furthest one ends
    // at byte 40 of at least 56 (64-bit), or 20 of 32. It also keeps the loop's step above zero.
    if (!table || !entry_size || !count || *entry_size < layout.smallest_program_entry) return {};
    // Both factors are 16-bit fields, so the product is at most 65535 * 65535 and fits in 32 bits.
    const std::size_t table_size = static_cast<std::size_t>(*entry_size * *count);
    if (table_size > kMostProgramHeaderBytes) return {};
    const std::vector<unsigned char> headers = read_at(*table, table_size);

    std::vector<Segment> loads;
    std::optional<Segment> dynamic_segment;
    // read_at may return less than was asked, so only headers that arrived whole are used.
    for (std::size_t at = 0; at + *entry_size <= headers.size(); at += *entry_size) {
        const std::span<const unsigned char> header(headers.data() + at, *entry_size);
        const std::uint64_t type = *header_field(header, layout.segment_type, 4, big_endian);
        const Segment segment{*header_field(header, layout.segment_offset, layout.word, big_endian),
                              *header_field(header, layout.segment_address, layout.word, big_endian),
                              *header_field(header, layout.segment_file_size, layout.word, big_endian)};
        if (type == kProgramLoad) loads.push_back(segment);
        if (type == kProgramDynamic && !dynamic_segment) dynamic_segment = segment;
    }
    if (!dynamic_segment) return {};
    const std::vector<unsigned char> dynamic_bytes =
        read_at(dynamic_segment->offset,
                static_cast<std::size_t>(std::min<std::uint64_t>(dynamic_segment->file_size, kMostDynamicBytes)));
    const DynamicSection dynamic = read_dynamic(dynamic_bytes, layout, big_endian);
    if (!dynamic.strings_address) return {};
    const std::optional<Segment> strings = file_place(loads, *dynamic.strings_address);
    if (!strings) return {};
    // Without a DT_STRSZ entry the size stays 0, and every name is then skipped below.
    const std::uint64_t strings_size = std::min(dynamic.strings_size, strings->file_size);

    std::vector<std::string> names;
    for (const std::uint64_t name_at : dynamic.needed) {
        if (name_at >= strings_size || strings->offset > std::numeric_limits<std::uint64_t>::max() - name_at) continue;
        const std::size_t most =
            static_cast<std::size_t>(std::min<std::uint64_t>(strings_size - name_at, kMostNameBytes));
        const std::vector<unsigned char> bytes = read_at(strings->offset + name_at, most);
        const auto end = std::find(bytes.begin(), bytes.end(), '\0');
        // A name without a NUL in the bytes read is dropped, not cut short, so the longest one
        // kept has 255 bytes.
        if (end != bytes.end()) names.emplace_back(bytes.begin(), end);
    }
    return names;
}

}  // namespace redivu::probe
