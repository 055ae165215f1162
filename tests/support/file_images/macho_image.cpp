/*
 * Cuts one processor's slice out of a Mach-O file and answers questions about it from its own copy
 * of the bytes. Loading reads the whole file, lists its slices (a thin file counts as one), copies
 * the first that matches and walks its load commands once. That walk fills the segments, dylibs,
 * link-edit ranges and fixup flag; the link-edit streams stay undecoded. Export names are decoded
 * from the trie afresh on each call. Offsets in the load commands count from the slice's start, so
 * they index the copy directly.
 */
#include "tests/support/file_images/macho_image.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/file_images/macho_bytes.h"

namespace redivu::macho {
namespace {

constexpr std::uint32_t kFatMagic = 0xCAFEBABE;    // big-endian, 32-bit offsets
constexpr std::uint32_t kFatMagic64 = 0xCAFEBABF;  // big-endian, 64-bit offsets
constexpr std::uint32_t kMachMagic64 = 0xFEEDFACF;
constexpr std::size_t kMachHeaderSize = 32;
constexpr std::size_t kFatHeaderSize = 8;
constexpr std::size_t kFatArchSize = 20;
constexpr std::size_t kFatArch64Size = 32;
constexpr std::size_t kSegmentNameSize = 16;

constexpr std::uint32_t kLcSegment64 = 0x19;
constexpr std::uint32_t kLcLoadDylib = 0x0C;
constexpr std::uint32_t kLcIdDylib = 0x0D;
constexpr std::uint32_t kLcLoadWeakDylib = 0x80000018;
constexpr std::uint32_t kLcReexportDylib = 0x8000001F;
constexpr std::uint32_t kLcLazyLoadDylib = 0x20;
constexpr std::uint32_t kLcUpwardDylib = 0x80000023;
constexpr std::uint32_t kLcDyldInfo = 0x22;
constexpr std::uint32_t kLcDyldInfoOnly = 0x80000022;
constexpr std::uint32_t kLcDyldExportsTrie = 0x80000033;
constexpr std::uint32_t kLcDyldChainedFixups = 0x80000034;

// Flag bit of a re-exported name: after the flags its trie entry holds a library ordinal and an
// import name where other entries hold an offset.
constexpr std::uint64_t kExportReexport = 0x08;
// Deeper than any real trie: a loop in a damaged one stops here.
constexpr int kTrieDepthLimit = 512;

std::vector<std::uint8_t> read_file(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Universal headers are big-endian whatever processors the slices are for, so the value is built
// byte by byte: CA FE BA BE gives 0xCAFEBABE on any host.
std::uint32_t big32(const std::vector<std::uint8_t> &bytes, std::size_t at) {
    if (at + 4 > bytes.size()) throw std::runtime_error("Mach-O: the universal header runs past the file");
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

std::uint64_t big64(const std::vector<std::uint8_t> &bytes, std::size_t at) {
    return (std::uint64_t{big32(bytes, at)} << 32) | big32(bytes, at + 4);
}

// Offset and size count bytes of the whole file. slice_entries lets through only ranges that lie
// inside it, and from_file relies on that when it copies.
struct SliceEntry {
    Cpu cpu;
    std::uint64_t offset;
    std::uint64_t size;
};

std::vector<SliceEntry> slice_entries(const std::vector<std::uint8_t> &bytes) {
    const std::uint32_t magic = big32(bytes, 0);
    if (magic == kFatMagic || magic == kFatMagic64) {
        const bool wide = magic == kFatMagic64;
        const std::uint32_t count = big32(bytes, 4);
        std::vector<SliceEntry> entries;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Entries follow the header without gaps: the second one starts at 8 + 20 = 28 with
            // 32-bit offsets and at 8 + 32 = 40 with 64-bit ones.
            const std::size_t at = kFatHeaderSize + i * (wide ? kFatArch64Size : kFatArchSize);
            const auto cpu = static_cast<Cpu>(big32(bytes, at));
            // Both layouts put the offset 8 bytes in, after the processor type and subtype; a
            // 64-bit offset pushes the size from byte 12 to byte 16.
            const std::uint64_t offset = wide ? big64(bytes, at + 8) : big32(bytes, at + 8);
            const std::uint64_t size = wide ? big64(bytes, at + 16) : big32(bytes, at + 12);
            // The size is compared with what is left after the offset, because the sum of two
            // 64-bit fields could wrap. In a 100-byte file a slice at 40 may take up to 60 bytes.
            // The offset must be tested first, or the subtraction itself would wrap.
            if (offset > bytes.size() || size > bytes.size() - offset)
                throw std::runtime_error("Mach-O: a slice runs past the universal file");
            entries.push_back({cpu, offset, size});
        }
        return entries;
    }
    // A thin file has no wrapper, so the whole file is the slice. Its processor type follows the
    // magic directly and is the second word read here.
    ByteCursor header(bytes, 0, bytes.size());
    if (header.u32() != kMachMagic64) throw std::runtime_error("not a universal or 64-bit Mach-O file");
    return {{static_cast<Cpu>(header.u32()), 0, bytes.size()}};
}

// Takes the start of the command and not of its body, because the name offset counts from there.
// The 8-byte command header and four 32-bit fields take 24 bytes, so a path stored right after
// them has name offset 24.
Dylib dylib_at(const std::vector<std::uint8_t> &bytes, std::size_t command, std::size_t command_end) {
    ByteCursor cursor(bytes, command + 8, command_end);
    const std::uint32_t name_offset = cursor.u32();
    cursor.u32();  // time stamp
    Dylib dylib;
    dylib.current_version = cursor.u32();
    dylib.compatibility_version = cursor.u32();
    ByteCursor name(bytes, command + name_offset, command_end);
    dylib.path = name.c_string();
    return dylib;
}

// Appends the names at and below one node, a name before the longer ones that extend it. A node's
// name is the joined edges from the root: edge "_foo" and then edge "_bar" give "_foo_bar". Node
// positions count from the start of the trie, not from the parent, so damaged data can point back
// up; the depth limit ends such a loop.
void walk_trie(const std::vector<std::uint8_t> &trie, std::size_t node, const std::string &prefix, int depth,
               std::vector<ExportedName> &names) {
    if (depth > kTrieDepthLimit) throw std::runtime_error("Mach-O: the export trie is deeper than any real one");
    ByteCursor cursor(trie, node, trie.size());
    const std::uint64_t terminal_size = cursor.uleb();
    // Taken right after the size is read, so the seek below finds the children even when part of
    // the terminal data, such as a re-export's ordinal and import name, was left unread.
    const std::size_t children = cursor.position() + terminal_size;
    // A size of zero marks a node that is only a shared prefix and exports nothing itself.
    if (terminal_size != 0) {
        // The flags come before the offset in the trie, so the offset starts as 0 and is filled in
        // afterwards; a re-exported name keeps 0.
        ExportedName exported{prefix, 0, cursor.uleb()};
        if ((exported.flags & kExportReexport) == 0) exported.offset = cursor.uleb();
        names.push_back(exported);
    }
    cursor.seek(children);
    const std::uint8_t count = cursor.u8();
    for (std::uint8_t i = 0; i < count; ++i) {
        const std::string edge = cursor.c_string();
        const std::uint64_t child = cursor.uleb();
        if (child >= trie.size()) throw std::runtime_error("Mach-O: an export trie edge leaves the trie");
        walk_trie(trie, child, prefix + edge, depth + 1, names);
    }
}

}  // namespace

const char *cpu_name(Cpu cpu) {
    switch (cpu) {
        case Cpu::x86_64: return "x86_64";
        case Cpu::arm64: return "arm64";
    }
    // Reached for a processor the enum does not list, since slice_entries casts whatever number
    // the header holds.
    return "an unknown processor";
}

// Looks at four bytes only. A file that is missing, unreadable or shorter gives false, not an
// exception, and true does not promise that from_file will succeed.
bool MachOImage::is_macho_file(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::uint8_t head[4] = {};
    if (!file.read(reinterpret_cast<char *>(head), sizeof head)) return false;
    const std::vector<std::uint8_t> bytes(std::begin(head), std::end(head));
    const std::uint32_t magic = big32(bytes, 0);
    return magic == kFatMagic || magic == kFatMagic64 || magic == 0xCFFAEDFE;  // the 64-bit magic read big-endian
}

std::vector<Cpu> MachOImage::slices_in_file(const std::string &path) {
    std::vector<Cpu> cpus;
    for (const SliceEntry &entry : slice_entries(read_file(path))) cpus.push_back(entry.cpu);
    return cpus;
}

MachOImage MachOImage::from_file(const std::string &path, Cpu cpu) {
    const std::vector<std::uint8_t> file = read_file(path);
    for (const SliceEntry &entry : slice_entries(file)) {
        if (entry.cpu != cpu) continue;
        MachOImage image;
        // Must be set before the load commands are parsed, which compare it with the processor in
        // the slice's own header.
        image.cpu_ = cpu;
        const auto start = file.begin() + static_cast<std::ptrdiff_t>(entry.offset);
        image.bytes_.assign(start, start + static_cast<std::ptrdiff_t>(entry.size));
        image.parse_load_commands();
        return image;
    }
    throw std::runtime_error(path + " has no " + cpu_name(cpu) + " slice");
}

void MachOImage::parse_load_commands() {
    ByteCursor header(bytes_, 0, bytes_.size());
    if (header.u32() != kMachMagic64) throw std::runtime_error("Mach-O: the slice is not a 64-bit Mach-O file");
    if (header.u32() != static_cast<std::uint32_t>(cpu_))
        throw std::runtime_error("Mach-O: the slice's processor differs from its entry");
    header.u32();  // processor subtype
    file_type_ = header.u32();
    const std::uint32_t command_count = header.u32();
    const std::uint32_t commands_size = header.u32();
    ByteCursor commands(bytes_, kMachHeaderSize, kMachHeaderSize + commands_size);
    for (std::uint32_t i = 0; i < command_count; ++i) {
        const std::size_t start = commands.position();
        const std::uint32_t command = commands.u32();
        const std::uint32_t size = commands.u32();
        // The size counts the command's own 8 bytes. With a smaller one the seek at the end of the
        // loop would not get past this header, and a size of 0 would read the same command again.
        if (size < 8) throw std::runtime_error("Mach-O: a load command smaller than its header");
        const std::size_t end = start + size;
        ByteCursor body(bytes_, start + 8, end);
        switch (command) {
            case kLcSegment64: {
                Segment segment;
                segment.name = body.fixed_name(kSegmentNameSize);
                segment.address = body.u64();
                segment.memory_size = body.u64();
                segment.file_offset = body.u64();
                segment.file_size = body.u64();
                segment.max_protection = body.u32();
                segment.initial_protection = body.u32();
                const std::uint32_t section_count = body.u32();
                body.u32();  // flags
                // The sections lie inside the segment command, 80 bytes each after a fixed part of
                // 72, so a command with two sections takes 232 bytes.
                for (std::uint32_t s = 0; s < section_count; ++s) {
                    Section section;
                    section.name = body.fixed_name(kSegmentNameSize);
                    section.segment = body.fixed_name(kSegmentNameSize);
                    section.address = body.u64();
                    section.size = body.u64();
                    section.file_offset = body.u32();
                    body.u32();  // alignment
                    body.u32();  // relocation offset
                    body.u32();  // relocation count
                    section.flags = body.u32();
                    // Three reserved words; they must be read to bring the cursor to the next
                    // section.
                    body.u32();
                    body.u32();
                    body.u32();
                    segment.sections.push_back(section);
                }
                // Only the bytes stored in the file are checked. The memory size may be larger, as
                // in a zero-filled segment, which has no bytes here to run past the slice.
                if (segment.file_offset + segment.file_size > bytes_.size())
                    throw std::runtime_error("Mach-O: segment " + segment.name + " runs past the slice");
                segments_.push_back(segment);
                break;
            }
            // All five kinds go into one list in command order, because a bind names its library
            // by that position: ordinal 1 is dylibs_[0].
            case kLcLoadDylib:
            case kLcLoadWeakDylib:
            case kLcReexportDylib:
            case kLcLazyLoadDylib:
            case kLcUpwardDylib: dylibs_.push_back(dylib_at(bytes_, start, end)); break;
            // The image's own name takes no ordinal, so it stays out of dylibs_.
            case kLcIdDylib: identity_ = dylib_at(bytes_, start, end); break;
            case kLcDyldInfo:
            case kLcDyldInfoOnly: {
                DyldInfo info;
                // The command stores five offset and size pairs in this order; changing the list
                // would assign the ranges to the wrong streams.
                for (ByteRange *range : {&info.rebase, &info.bind, &info.weak_bind, &info.lazy_bind, &info.exports}) {
                    range->offset = body.u32();
                    range->size = body.u32();
                }
                dyld_info_ = info;
                exports_trie_ = info.exports;
                break;
            }
            // The trie can be named by this command or by the dyld info above. Both fill the same
            // range, so exported_names need not know which; if both occur, the later one counts.
            case kLcDyldExportsTrie:
                exports_trie_.offset = body.u32();
                exports_trie_.size = body.u32();
                break;
            case kLcDyldChainedFixups: has_chained_fixups_ = true; break;
            default: break;
        }
        // Moves on by the stated size, however much the case above read, which also steps over
        // unknown commands and the paths behind dylib commands.
        commands.seek(end);
    }
}

// Offsets count from the slice's start. An empty range is accepted up to and including the very
// end of the slice.
std::vector<std::uint8_t> MachOImage::range(ByteRange range) const {
    if (range.offset > bytes_.size() || range.size > bytes_.size() - range.offset)
        throw std::runtime_error("Mach-O: a link-edit range runs past the slice");
    const auto start = bytes_.begin() + range.offset;
    return {start, start + range.size};
}

std::vector<ExportedName> MachOImage::exported_names() const {
    std::vector<ExportedName> names;
    // Without a trie there is no root node to read, so this must return before the walk.
    if (exports_trie_.size == 0) return names;
    walk_trie(range(exports_trie_), 0, "", 0, names);
    return names;
}

std::vector<Section> MachOImage::initialiser_sections() const {
    std::vector<Section> sections;
    for (const Segment &segment : segments_) {
        for (const Section &section : segment.sections) {
            // The bits above the type are attributes, which would spoil the comparison if left in.
            const std::uint32_t type = section.flags & kSectionTypeMask;
            if (type == kInitPointers || type == kInitOffsets) sections.push_back(section);
        }
    }
    return sections;
}

std::uint64_t MachOImage::first_address() const {
    for (const Segment &segment : segments_) {
        // A page zero has neither protection nor file bytes; a segment with either one counts as
        // mapped. The result follows command order, not the lowest address.
        if (segment.initial_protection != 0 || segment.file_size != 0) return segment.address;
    }
    throw std::runtime_error("Mach-O: no segment to map");
}

}  // namespace redivu::macho
