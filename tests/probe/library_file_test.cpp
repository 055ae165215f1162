// What the probe reads from a file's header before it says why a library did
// not load: each format's fields written where the format puts them, and the
// words the refusal is made of.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/probe/library_file.h"

namespace redivu::probe {
namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low `size` bytes of `value` at `offset`, at most 8 since the value is 64 bits wide.
// The shift picks the byte for each position: 0x4550 in 4 little-endian bytes gives 50 45 00 00
// ("PE" and two zeros), while 0xCAFEBABE big-endian starts with shift 24 and so with CA.
void put(Bytes &bytes, std::size_t offset, std::uint64_t value, std::size_t size, bool big_endian = false) {
    // Growing fills with zeros and nothing here shrinks the buffer, so fields can be put in any
    // order and the gaps between them read as zero.
    if (bytes.size() < offset + size) bytes.resize(offset + size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t shift = 8 * (big_endian ? size - 1 - i : i);
        bytes[offset + i] = static_cast<unsigned char>(value >> shift);
    }
}

// An ELF header: class 1 or 2, e_type, e_machine, e_flags.
Bytes elf(unsigned char elf_class, std::uint32_t type, std::uint32_t machine, std::uint32_t flags = 0,
          unsigned char os_abi = 0) {
    // Byte 4 is the class, byte 5 the byte order (1, little-endian, as `put` writes by default)
    // and byte 7 the OS ABI.
    Bytes bytes = {0x7F, 'E', 'L', 'F', elf_class, 1, 1, os_abi};
    put(bytes, 16, type, 2);
    put(bytes, 18, machine, 2);
    // The flags sit further on in a 64-bit header because the entry point and the two table
    // offsets before them take 8 bytes each instead of 4. The image ends right after the flags, at
    // 52 or 40 bytes, so it is shorter than a full ELF header and has no program header count.
    put(bytes, elf_class == 2 ? 48 : 36, flags, 4);
    return bytes;
}

// A Linux shared object with two program headers, one PT_LOAD that maps the
// whole file from kLoadAddress and the PT_DYNAMIC of its dynamic section
// (DT_NEEDED of each name, DT_STRTAB, DT_STRSZ, DT_NULL), the string table
// right after it; where each part is, for the rows that spoil one.
constexpr std::uint64_t kLoadAddress = 0x10000;
// 256 below the top of the 64-bit range: a sum of this and anything from 0x100 up wraps to a small
// number, which would pass a bounds check made only after the addition.
constexpr std::uint64_t kFar = 0xFFFFFFFFFFFFFF00;
constexpr std::uint64_t kNote = 4;  // PT_NOTE

// `wide` and `big_endian` must be set before the first field is written, since every setter takes
// its offset, width or byte order from them. The three positions are file offsets; the setters
// that spoil a row work from them, so they keep to the layout of either class.
struct DynamicElf {
    Bytes bytes;
    bool wide = true, big_endian = false;
    std::size_t dynamic_header = 0, dynamic = 0, strings = 0;

    std::size_t word() const { return wide ? 8 : 4; }
    // A field of the ELF header, of a program header or of a dynamic entry.
    void set(std::size_t offset, std::uint64_t value, std::size_t size) { put(bytes, offset, value, size, big_endian); }
    void set_program_offset(std::uint64_t at) { set(wide ? 32 : 28, at, word()); }
    // Two bytes in both classes, so 0xFFFF is the largest count a file can state here.
    void set_program_count(std::uint64_t count) { set(wide ? 56 : 44, count, 2); }
    void set_program_entry_size(std::uint64_t size) { set(wide ? 54 : 42, size, 2); }
    void set_dynamic_type(std::uint64_t type) { set(dynamic_header, type, 4); }
    // The offset is at 8 in a 64-bit program header because the segment's flags come between it
    // and the type; a 32-bit header keeps its flags near the end, which leaves the offset at 4.
    void set_dynamic_offset(std::uint64_t at) { set(dynamic_header + (wide ? 8 : 4), at, word()); }
    // The PT_LOAD header is the first of the two, so it starts where the program header table
    // does.
    void set_load_offset(std::uint64_t at) { set(program_headers() + (wide ? 8 : 4), at, word()); }
    // The value of dynamic entry `index`.
    void set_entry_value(std::size_t index, std::uint64_t value) {
        set(dynamic + (2 * index + 1) * word(), value, word());
    }
    // The size of the ELF header itself: the table follows it directly.
    std::size_t program_headers() const { return wide ? 64 : 52; }
};

// Lays the file out as ELF header, two program headers, dynamic section at `dynamic_at`, then
// strings. `dynamic_at` must lie past the program headers, which end at 64 + 2 * 56 = 176 in a
// 64-bit file. For libm.so.6 and libc.so.6 with the defaults there are 5 entries of 16 bytes, so
// the strings start at 0x100 + 80 = 0x150, the names are at offsets 1 and 11 of a 21-byte table,
// and the file is 357 bytes long.
DynamicElf dynamic_elf(const std::vector<std::string> &needed, unsigned char elf_class = 2, std::uint32_t machine = 62,
                       bool big_endian = false, std::size_t dynamic_at = 0x100) {
    const bool wide = elf_class == 2;
    const std::size_t word = wide ? 8 : 4, program_entry = wide ? 56 : 32;
    DynamicElf image;
    // Byte 5 has to agree with `big_endian`: it tells a reader how to take every field after the
    // first 16 bytes.
    image.bytes = {0x7F, 'E', 'L', 'F', elf_class, static_cast<unsigned char>(big_endian ? 2 : 1), 1, 0};
    image.wide = wide;
    image.big_endian = big_endian;
    image.dynamic = dynamic_at;
    image.set(16, 3, 2);
    image.set(18, machine, 2);
    image.set_program_offset(image.program_headers());
    image.set_program_entry_size(program_entry);
    image.set_program_count(2);
    image.dynamic_header = image.program_headers() + program_entry;

    // A string table opens with a zero byte, so offset 0 is the empty name and the first real name
    // is at 1.
    Bytes strings = {0};
    std::vector<std::uint64_t> name_offsets;
    for (const std::string &name : needed) {
        name_offsets.push_back(strings.size());
        strings.insert(strings.end(), name.begin(), name.end());
        strings.push_back(0);
    }
    // One entry for each name, then DT_STRTAB, DT_STRSZ and DT_NULL.
    const std::size_t entries = needed.size() + 3;
    // Worked out before any entry is written, because DT_STRTAB has to state where the table will
    // be.
    image.strings = dynamic_at + entries * 2 * word;
    std::size_t at = dynamic_at;
    const auto entry = [&](std::uint64_t tag, std::uint64_t value) {
        image.set(at, tag, word);
        image.set(at + word, value, word);
        at += 2 * word;
    };
    for (const std::uint64_t name : name_offsets) entry(1, name);
    // DT_STRTAB holds a memory address, not a file offset, so a reader must go through the PT_LOAD
    // segment to find the table in the file.
    entry(5, kLoadAddress + image.strings);
    entry(10, strings.size());
    entry(0, 0);
    // The strings are appended at the end of the buffer, so the buffer must end exactly at
    // `strings` for the address given in DT_STRTAB to be right.
    image.bytes.resize(image.strings);
    image.bytes.insert(image.bytes.end(), strings.begin(), strings.end());
    // Taken only now that the strings are in, so that the loaded segment covers them too.
    const std::uint64_t size = image.bytes.size();

    const std::size_t load = image.program_headers();
    // Fills in only the type, file offset, virtual address and size in the file; the other fields
    // of the program header stay zero.
    const auto segment = [&](std::size_t header, std::uint64_t type, std::uint64_t offset, std::uint64_t address,
                             std::uint64_t file_size) {
        image.set(header, type, 4);
        image.set(header + (wide ? 8 : 4), offset, word);
        image.set(header + (wide ? 16 : 8), address, word);
        image.set(header + (wide ? 32 : 16), file_size, word);
    };
    segment(load, 1, 0, kLoadAddress, size);
    segment(image.dynamic_header, 2, dynamic_at, kLoadAddress + dynamic_at, entries * 2 * word);
    return image;
}

// A DOS header whose last field points at `header_at`.
Bytes dos_stub(std::uint32_t header_at) {
    // The offset at 0x3C is written as given and makes the stub 64 bytes long. Nothing is put
    // where it points, which is how a row can aim it past the end of the file.
    Bytes bytes = {'M', 'Z'};
    put(bytes, 0x3C, header_at, 4);
    return bytes;
}

// A DOS stub pointing at a PE header with this machine and these characteristics.
Bytes pe(std::uint32_t machine, std::uint32_t characteristics, std::uint32_t header_at = 0x80) {
    // The machine follows the 4-byte signature, and the characteristics are the last field of the
    // 20-byte file header, at 4 + 18 = 22. The image ends there, without an optional header or
    // sections. Bit 0x2000 of the characteristics marks a DLL: 0x2022 is a library and 0x0022 a
    // program.
    Bytes bytes = dos_stub(header_at);
    put(bytes, header_at, 0x4550, 4);
    put(bytes, header_at + 4, machine, 2);
    put(bytes, header_at + 22, characteristics, 2);
    return bytes;
}

// A 64-bit little-endian Mach-O header up to its file type, 16 bytes in all; the processor subtype
// at offset 8 stays zero. File type 6 is a dylib, 2 a program.
Bytes mach(std::uint32_t cpu, std::uint32_t file_type) {
    Bytes bytes;
    put(bytes, 0, 0xFEEDFACF, 4);
    put(bytes, 4, cpu, 4);
    put(bytes, 12, file_type, 4);
    return bytes;
}

// A universal file of the given processors, its first slice a dylib at 4 KiB.
Bytes universal(const std::vector<std::uint32_t> &cpus) {
    // The universal header is big-endian whatever its slices are. Its entries are 20 bytes each,
    // and only the processor and the slice's offset are filled in. Every entry points at the same
    // slice, which is built for the first processor, so `cpus` must not be empty.
    constexpr std::uint32_t kFirstSlice = 4096;
    Bytes bytes;
    put(bytes, 0, 0xCAFEBABE, 4, true);
    put(bytes, 4, static_cast<std::uint32_t>(cpus.size()), 4, true);
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        put(bytes, 8 + 20 * i, cpus[i], 4, true);
        put(bytes, 8 + 20 * i + 8, kFirstSlice, 4, true);
    }
    const Bytes slice = mach(cpus.front(), 6);
    bytes.resize(kFirstSlice);
    bytes.insert(bytes.end(), slice.begin(), slice.end());
    return bytes;
}

// The characters alone, without a terminating zero.
Bytes text(const std::string &words) { return Bytes(words.begin(), words.end()); }

struct IdentityCase {
    const char *what;
    Bytes head;
    std::optional<std::string> described;  // nothing: no header the probe knows
};

TEST(LibraryFile, EachFormatSaysItsSystemProcessorAndRole) {
    // Both 32-bit ARM rows have machine 40 and differ only in the float ABI flag, 0x400 for armhf
    // and 0x200 for armel. The Java row has the universal magic, but its next four bytes would be
    // a count of 65 slices, where the universal dylib has 2.
    const IdentityCase cases[] = {
        {"x86_64 shared object", elf(2, 3, 62), "an x86_64 Linux library"},
        {"aarch64 shared object", elf(2, 3, 183), "an aarch64 Linux library"},
        {"armhf shared object", elf(1, 3, 40, 0x05000400), "an armhf Linux library"},
        {"armel shared object", elf(1, 3, 40, 0x05000200), "an armel Linux library"},
        {"riscv64 shared object", elf(2, 3, 243), "a riscv64 Linux library"},
        {"i386 shared object, GNU ABI", elf(1, 3, 3, 0, 3), "an x86 Linux library"},
        {"x86_64 program", elf(2, 2, 62), "an x86_64 Linux program"},
        {"x86_64 object file", elf(2, 1, 62), "an x86_64 Linux file"},
        {"FreeBSD shared object", elf(2, 3, 62, 0, 9), "an x86_64 FreeBSD library"},
        {"an unlisted machine", elf(2, 3, 999), "an ELF machine 999 Linux library"},
        {"32-bit DLL", pe(0x14C, 0x2102), "an x86 Windows library"},
        {"64-bit DLL", pe(0x8664, 0x2022), "an x86_64 Windows library"},
        {"ARM64 DLL", pe(0xAA64, 0x2022), "an arm64 Windows library"},
        {"64-bit program", pe(0x8664, 0x0022), "an x86_64 Windows program"},
        {"PE header far into the file", pe(0x8664, 0x2022, 0x2000), "an x86_64 Windows library"},
        {"arm64 dylib", mach(0x0100000C, 6), "an arm64 macOS library"},
        {"x86_64 program", mach(0x01000007, 2), "an x86_64 macOS program"},
        {"universal dylib", universal({0x01000007, 0x0100000C}), "a macOS library for x86_64 and arm64"},
        {"text", text("not a library\n"), std::nullopt},
        {"empty", {}, std::nullopt},
        {"ELF magic alone", {0x7F, 'E', 'L'}, std::nullopt},
        {"MZ without a PE header", text("MZ and nothing else"), std::nullopt},
        {"PE header pointed past the end", dos_stub(0xFFFFFFF0), std::nullopt},
        {"a Java class (same magic as a universal file)", {0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 0x41}, std::nullopt},
    };
    for (const IdentityCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<FileIdentity> identity = identify_file(c.head);
        // Stops the whole test at the first row that differs, which also keeps the lines below
        // from reading an empty `described`.
        ASSERT_EQ(identity.has_value(), c.described.has_value());
        if (identity) {
            EXPECT_EQ(describe(*identity), *c.described);
        }
    }
}

// What an ELF's dynamic section says it needs, and the C library that makes
// it; the head is the first `head_size` bytes (all when 0), the rest read
// through the file reader, which `file_size` cuts short (all when 0).
struct NeededCase {
    const char *what;
    DynamicElf image;
    // Null for a row that leaves the image as built, so it has to be tested before it is called.
    std::function<void(DynamicElf &)> spoil;
    std::vector<std::string> needed;
    // Empty when the file does not tell which C library it is for.
    std::string c_library;
    std::size_t head_size = 0;
    std::size_t file_size = 0;
};

// Answers as a file would: a read that starts at or past the end gives nothing, and one that
// crosses the end gives what is left, so 16 bytes asked at 350 of a 357-byte image come back as 7.
// The reader holds a reference, so `bytes` must outlive it.
ReadAt reader_over(const Bytes &bytes) {
    return [&bytes](std::uint64_t offset, std::size_t size) {
        // Has to come before the subtraction below, which would wrap around for an offset past the
        // end.
        if (offset >= bytes.size()) return Bytes{};
        const std::size_t count = std::min<std::size_t>(size, bytes.size() - offset);
        return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
    };
}

// Puts the names in one line for a failure message; an empty list reads "{ }".
std::string listed(const std::vector<std::string> &names) {
    std::string text = "{";
    for (const std::string &name : names) text += " " + name;
    return text + " }";
}

TEST(LibraryFile, ALinuxFileNamesItsCLibraryInItsDynamicSection) {
    using Names = std::vector<std::string>;
    // The order matters to the rows that spoil one name: libc.so.6 is the last string in the file,
    // and entry 0 is libm.so.6.
    const Names glibc = {"libm.so.6", "libc.so.6"}, none;
    // Both the dynamic section and its strings lie past the first `kHeaderBytesRead` bytes, so
    // with the head cut there they can be found only through the file reader.
    const DynamicElf far_dynamic = dynamic_elf(glibc, 2, 62, false, kHeaderBytesRead + 4096);
    const auto no_dynamic = [](DynamicElf &e) { e.set_dynamic_type(kNote); };
    const auto no_program_headers = [](DynamicElf &e) { e.set_program_count(0); };
    // Takes the final zero and ".6" off the file, which leaves "libc.so" without an end. Accepting
    // that as a name would report musl, so the row expects the unterminated name to be dropped and
    // the C library left untold.
    const auto cut_in_last_name = [](DynamicElf &e) { e.bytes.resize(e.bytes.size() - 3); };
    // Byte 7 is the OS ABI, and 9 stands for FreeBSD. The needed names are still listed; only the
    // C library is left out.
    const auto freebsd = [](DynamicElf &e) { e.bytes[7] = 9; };
    const auto headers_far = [](DynamicElf &e) { e.set_program_offset(kFar); };
    // Less than the 56 bytes of a 64-bit program header, so the entries could not hold the fields
    // read from them.
    const auto small_entries = [](DynamicElf &e) { e.set_program_entry_size(8); };
    // 65535 entries of 56 bytes claim a table of about 3.7 MB; the row expects nothing to be taken
    // from it, though the first two entries are sound.
    const auto most_headers = [](DynamicElf &e) { e.set_program_count(0xFFFF); };
    const auto dynamic_far = [](DynamicElf &e) { e.set_dynamic_offset(kFar); };
    // With two names ahead of it, entry 2 is DT_STRTAB and entry 3 is DT_STRSZ; the indexes used
    // here fit only images built from `glibc`.
    const auto strings_unmapped = [](DynamicElf &e) { e.set_entry_value(2, kFar); };
    // One below the segment's start, so subtracting the load address without a comparison first
    // would wrap to a huge offset.
    const auto strings_below_load = [](DynamicElf &e) { e.set_entry_value(2, kLoadAddress - 1); };
    // Only the opening zero byte is left inside the table, so the names at 1 and 11 are both
    // outside it.
    const auto strings_one_byte = [](DynamicElf &e) { e.set_entry_value(3, 1); };
    // Overstates the table without moving it. The names are still there and terminated, so this
    // row expects them to be found, unlike the other rows with a far value in the string table's
    // entries.
    const auto strings_huge = [](DynamicElf &e) { e.set_entry_value(3, kFar); };
    const auto first_name_far = [](DynamicElf &e) { e.set_entry_value(0, kFar); };
    // The string table is 0x150 into the segment, and 0x150 added to `kFar` wraps to 0x50, which
    // is inside the file. A reader that missed the wrap would take program header bytes for names.
    const auto load_wraps = [](DynamicElf &e) { e.set_load_offset(kFar); };
    const std::size_t cut = kHeaderBytesRead;
    // After the name come the image, what spoils it, the names expected in the order of the
    // dynamic section, and the C library. The last two numbers, where given, cut the head and then
    // the file itself.
    const NeededCase cases[] = {
        {"glibc x86_64", dynamic_elf(glibc), nullptr, glibc, "glibc"},
        {"Alpine's musl name", dynamic_elf({"libc.musl-x86_64.so.1"}), nullptr, {"libc.musl-x86_64.so.1"}, "musl"},
        {"musl's own name", dynamic_elf({"libc.so"}), nullptr, {"libc.so"}, "musl"},
        {"32-bit armhf musl", dynamic_elf({"libc.musl-armv7.so.1"}, 1, 40), nullptr, {"libc.musl-armv7.so.1"}, "musl"},
        {"big-endian glibc", dynamic_elf({"libc.so.6"}, 2, 21, true), nullptr, {"libc.so.6"}, "glibc"},
        {"no C library named", dynamic_elf({"libfoo.so.1"}), nullptr, {"libfoo.so.1"}, ""},
        {"libc.musl- with nothing between", dynamic_elf({"libc.musl-.so.1"}), nullptr, {"libc.musl-.so.1"}, ""},
        {"a FreeBSD file's C library is not told", dynamic_elf({"libc.so.7"}), freebsd, {"libc.so.7"}, ""},
        {"no dynamic section", dynamic_elf(glibc), no_dynamic, none, ""},
        {"no program headers", dynamic_elf(glibc), no_program_headers, none, ""},
        {"dynamic section beyond the head", far_dynamic, nullptr, glibc, "glibc", cut},
        {"dynamic section beyond the end of a cut file", far_dynamic, nullptr, none, "", cut, cut},
        {"string table cut by the file's end", dynamic_elf(glibc), cut_in_last_name, {"libm.so.6"}, ""},
        {"program headers far past the end", dynamic_elf(glibc), headers_far, none, ""},
        {"program header entries too small", dynamic_elf(glibc), small_entries, none, ""},
        {"program header table over the bound", dynamic_elf(glibc), most_headers, none, ""},
        {"dynamic section far past the end", dynamic_elf(glibc), dynamic_far, none, ""},
        {"string table outside every loaded segment", dynamic_elf(glibc), strings_unmapped, none, ""},
        {"string table address below the load address", dynamic_elf(glibc), strings_below_load, none, ""},
        {"string table size of one byte", dynamic_elf(glibc), strings_one_byte, none, ""},
        {"string table size past the file", dynamic_elf(glibc), strings_huge, glibc, "glibc"},
        {"a name's offset far past the table", dynamic_elf(glibc), first_name_far, {"libc.so.6"}, "glibc"},
        {"loaded segment whose offset wraps around", dynamic_elf(glibc), load_wraps, none, ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const NeededCase &c = cases[i];
        // A copy, because spoiling and cutting change the bytes while the table is const.
        DynamicElf image = c.image;
        if (c.spoil) c.spoil(image);
        // All changes to the bytes must be done before `head` is made: it points into this buffer,
        // and a later resize could leave it dangling.
        if (c.file_size != 0) image.bytes.resize(c.file_size);
        // A row's `head_size` must not exceed the image. It holds for the two rows that set it, as
        // their image runs at least 4096 bytes past the cut, or is resized to exactly the cut.
        const std::span<const unsigned char> head(image.bytes.data(),
                                                  c.head_size != 0 ? c.head_size : image.bytes.size());
        const std::vector<std::string> needed = elf_needed_libraries(head, reader_over(image.bytes));
        const std::optional<FileIdentity> identity = identify_file(head, reader_over(image.bytes));
        // However spoiled its tables are, each image must still be known as an ELF file; only the
        // names and the C library may be lost.
        ASSERT_TRUE(identity.has_value()) << "row " << i << " (" << c.what << ")";
        EXPECT_EQ(needed, c.needed) << "row " << i << " (" << c.what << "): needs " << listed(needed);
        EXPECT_EQ(identity->c_library, c.c_library)
            << "row " << i << " (" << c.what << "): C library \"" << identity->c_library << "\"";
    }
}

struct ReasonCase {
    const char *what;
    Bytes head;
    ProbeIdentity probe;
    std::string reason;  // empty: the probe's own kind, the system's reason stands
};

TEST(LibraryFile, AFileOfAnotherKindIsNamedWithTheLibraryThatFits) {
    // The fields are the system, the processor, the C library (empty outside Linux) and the folder
    // under dist that holds the fitting library.
    const ProbeIdentity linux_x64{"Linux", "x86_64", "glibc", "linux-x86_64"};
    const ProbeIdentity musl_x64{"Linux", "x86_64", "musl", "linux-musl-x86_64"};
    const ProbeIdentity musl_armhf{"Linux", "armhf", "musl", "linux-musl-armhf"};
    const ProbeIdentity windows_x64{"Windows", "x86_64", "", "win64"};
    const ProbeIdentity macos_arm{"macOS", "arm64", "", "macos"};
    // Without a dist folder there is nothing to recommend, so the reason is expected to end before
    // ": use".
    const ProbeIdentity unlisted{"Linux", "mips", "glibc", ""};
    const Bytes glibc_library = dynamic_elf({"libc.so.6"}).bytes;
    const Bytes musl_library = dynamic_elf({"libc.musl-x86_64.so.1"}).bytes;
    // The C library decides only once system and processor agree: a glibc x86_64 file on an armhf
    // musl probe is refused for its processor, with no C library in the words. A file that does
    // not tell its C library, such as the short headers from `elf`, is not refused on that account
    // by either probe.
    const ReasonCase cases[] = {
        {"aarch64 library, x86_64 probe", elf(2, 3, 183), linux_x64,
         "it is an aarch64 Linux library; this probe is x86_64 Linux: use dist/linux-x86_64/libredivu_syst_Kv.so"},
        {"32-bit DLL, 64-bit probe", pe(0x14C, 0x2102), windows_x64,
         "it is an x86 Windows library; this probe is x86_64 Windows: use dist/win64/redivu_syst_Kv.dll"},
        {"DLL, Linux probe", pe(0x8664, 0x2022), linux_x64,
         "it is an x86_64 Windows library; this probe is x86_64 Linux: use dist/linux-x86_64/libredivu_syst_Kv.so"},
        {"universal dylib, its own slice", universal({0x01000007, 0x0100000C}), macos_arm, ""},
        {"x86_64 dylib alone, arm64 probe", mach(0x01000007, 6), macos_arm,
         "it is an x86_64 macOS library; this probe is arm64 macOS: use dist/macos/libredivu_syst_Kv.dylib"},
        {"own kind", elf(2, 3, 62), linux_x64, ""},
        {"musl library, glibc probe", musl_library, linux_x64,
         "it is an x86_64 Linux library for musl; this probe is x86_64 Linux with glibc: use "
         "dist/linux-x86_64/libredivu_syst_Kv.so"},
        {"glibc library, musl probe", glibc_library, musl_x64,
         "it is an x86_64 Linux library for glibc; this probe is x86_64 Linux with musl: use "
         "dist/linux-musl-x86_64/libredivu_syst_Kv.so"},
        {"musl library, musl probe", musl_library, musl_x64, ""},
        {"glibc library, glibc probe", glibc_library, linux_x64, ""},
        {"a C library not told, glibc probe", dynamic_elf({"libfoo.so.1"}).bytes, linux_x64, ""},
        {"a C library not told, musl probe", elf(2, 3, 62), musl_x64, ""},
        {"glibc library of another processor, musl probe", glibc_library, musl_armhf,
         "it is an x86_64 Linux library; this probe is armhf Linux: use dist/linux-musl-armhf/libredivu_syst_Kv.so"},
        {"musl library of another processor, glibc probe", dynamic_elf({"libc.musl-aarch64.so.1"}, 2, 183).bytes,
         linux_x64,
         "it is an aarch64 Linux library; this probe is x86_64 Linux: use dist/linux-x86_64/libredivu_syst_Kv.so"},
        {"a probe with no dist folder", elf(2, 3, 62), unlisted,
         "it is an x86_64 Linux library; this probe is mips Linux"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ReasonCase &c = cases[i];
        // No file reader is passed, so the head has to be the whole image; the dynamic section of
        // the libraries above is found in it.
        const std::optional<FileIdentity> identity = identify_file(c.head);
        ASSERT_TRUE(identity.has_value()) << "row " << i << " (" << c.what << ")";
        // The file name follows the probe's system, not the file's, since the reason names the
        // library to use instead: a DLL given to a Linux probe is answered with the .so.
        const char *library = c.probe.system == "Windows" ? "redivu_syst_Kv.dll"
                              : c.probe.system == "macOS" ? "libredivu_syst_Kv.dylib"
                                                          : "libredivu_syst_Kv.so";
        const std::string reason = foreign_file_reason(*identity, c.probe, library);
        EXPECT_EQ(reason, c.reason) << "row " << i << " (" << c.what << "): \"" << reason << "\"";
    }
}

// Checks the identity this test binary was itself built with, so its result depends on the
// platform it is compiled for.
TEST(LibraryFile, ThisProbeHasItsDistFolder) {
    const ProbeIdentity probe = this_probe();
    EXPECT_FALSE(probe.dist_folder.empty()) << probe.processor << " " << probe.system;
    // A Linux probe knows its C library, and its folder is that C library's.
    if (probe.system == "Linux") {
        EXPECT_FALSE(probe.c_library.empty());
        // Compares two yes-or-no answers, so it fails both for a musl probe without a musl folder
        // and for a glibc probe with one.
        EXPECT_EQ(probe.dist_folder.starts_with("linux-musl-"), probe.c_library == "musl") << probe.dist_folder;
    }
}

}  // namespace
}  // namespace redivu::probe
