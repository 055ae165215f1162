/*
 * Recognises a library file from its bytes and explains why it does not suit the running probe.
 * identify_file tries ELF, PE and Mach-O in turn and yields a role, a system, the processors and,
 * for Linux files, the C library where it can be told. this_probe describes the running build in
 * the same words, chosen by preprocessor macros, and foreign_file_reason compares the two. That
 * comparison is by string, so the spellings in the name tables, the dist folder table and the
 * functions for this build must agree.
 */
#include "tools/probe/library_file.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>

#include "tools/probe/header_field.h"

namespace redivu::probe {
namespace {

constexpr std::string_view kLibrary = "library";
constexpr std::string_view kProgram = "program";
constexpr std::string_view kFile = "file";
constexpr std::string_view kLinux = "Linux";
constexpr std::string_view kWindows = "Windows";
constexpr std::string_view kMacos = "macOS";
constexpr std::string_view kGlibc = "glibc";
constexpr std::string_view kMusl = "musl";

// Little- or big-endian unsigned fields of a header (32 bits at most); 0 past its end.
std::uint32_t field(std::span<const unsigned char> bytes, std::size_t offset, std::size_t size, bool big_endian) {
    // A field outside the bytes becomes 0, which callers cannot tell from a stored 0. No magic
    // number here is 0, so a header cut off before its magic is simply not recognised.
    return static_cast<std::uint32_t>(header_field(bytes, offset, size, big_endian).value_or(0));
}

struct NamedCode {
    std::uint32_t code;
    std::string_view name;
};

// A code not in the table still gives a usable name: 99 with the prefix "ELF machine" becomes "ELF
// machine 99".
std::string name_of(std::span<const NamedCode> names, std::uint32_t code, std::string_view unknown_prefix) {
    for (const NamedCode &entry : names) {
        if (entry.code == code) return std::string(entry.name);
    }
    return std::string(unknown_prefix) + " " + std::to_string(code);
}

// ELF ------------------------------------------------------------------------

constexpr unsigned char kElfMagic[] = {0x7F, 'E', 'L', 'F'};
constexpr std::size_t kElfClass = 4, kElfData = 5, kElfOsAbi = 7, kElfType = 16, kElfMachine = 18;
// Three address-sized fields starting at byte 24 come before the flags: 24 + 3 * 4 = 36 and 24 + 3
// * 8 = 48.
constexpr std::size_t kElfFlags32 = 36, kElfFlags64 = 48;
constexpr unsigned char kElfClass64 = 2, kElfBigEndian = 2;
constexpr std::uint32_t kElfSharedObject = 3, kElfExecutable = 2;
constexpr std::uint32_t kElfMachineArm = 40, kElfMachineRiscv = 243;
constexpr std::uint32_t kElfArmHardFloat = 0x400;  // EF_ARM_ABI_FLOAT_HARD

constexpr NamedCode kElfMachines[] = {
    {3, "x86"}, {62, "x86_64"}, {183, "aarch64"}, {8, "mips"}, {20, "powerpc"}, {21, "ppc64"}, {22, "s390x"},
};
// Linux files commonly carry the general System V value 0 rather than 3, so both map to Linux.
constexpr NamedCode kElfSystems[] = {
    {0, kLinux}, {3, kLinux}, {2, "NetBSD"}, {9, "FreeBSD"}, {12, "OpenBSD"},
};

// The C library a Linux file needs, by the name it gives it: glibc's
// libc.so.6, or musl's libc.so (Alpine's libc.musl-<processor>.so.1).
std::string c_library_of(const std::vector<std::string> &needed) {
    constexpr std::string_view kGlibcName = "libc.so.6", kMuslName = "libc.so";
    constexpr std::string_view kAlpineMuslStart = "libc.musl-", kAlpineMuslEnd = ".so.1";
    // The first recognised name decides, in the order the file lists them.
    for (const std::string &name : needed) {
        if (name == kGlibcName) return std::string(kGlibc);
        // The size test requires a processor name between the two parts, as in
        // libc.musl-x86_64.so.1, and keeps the start and the end from overlapping.
        const bool alpine = name.size() > kAlpineMuslStart.size() + kAlpineMuslEnd.size() &&
                            name.starts_with(kAlpineMuslStart) && name.ends_with(kAlpineMuslEnd);
        if (name == kMuslName || alpine) return std::string(kMusl);
    }
    // Empty means unknown; foreign_file_reason then raises no objection about the C library.
    return {};
}

std::optional<FileIdentity> identify_elf(std::span<const unsigned char> head, const ReadAt &read_at) {
    // The size is checked first because std::equal reads four bytes from the head.
    if (head.size() < sizeof kElfMagic || !std::equal(std::begin(kElfMagic), std::end(kElfMagic), head.begin())) {
        return std::nullopt;
    }
    // A single byte has no byte order, so false does no harm here; the order found on the next
    // line applies to the wider fields.
    const bool wide = field(head, kElfClass, 1, false) == kElfClass64;
    const bool big_endian = field(head, kElfData, 1, false) == kElfBigEndian;
    const std::uint32_t type = field(head, kElfType, 2, big_endian);
    const std::uint32_t machine = field(head, kElfMachine, 2, big_endian);
    std::string processor;
    if (machine == kElfMachineArm) {
        // ARM has one machine code for both float conventions, and only the flags tell them apart:
        // 0x05000400 has the bit set and gives armhf, 0x05000200 gives armel.
        const std::uint32_t flags = field(head, wide ? kElfFlags64 : kElfFlags32, 4, big_endian);
        processor = (flags & kElfArmHardFloat) != 0 ? "armhf" : "armel";
    } else if (machine == kElfMachineRiscv) {
        processor = wide ? "riscv64" : "riscv32";
    } else {
        processor = name_of(kElfMachines, machine, "ELF machine");
    }
    const std::string_view role = type == kElfSharedObject ? kLibrary : type == kElfExecutable ? kProgram : kFile;
    FileIdentity identity{
        std::string(role), name_of(kElfSystems, field(head, kElfOsAbi, 1, false), "ELF system"), {processor}, {}};
    // Only here is anything past the head needed, because the dynamic section can lie anywhere in
    // the file.
    if (identity.system == kLinux) identity.c_library = c_library_of(elf_needed_libraries(head, read_at));
    return identity;
}

// PE -------------------------------------------------------------------------

constexpr std::size_t kDosNewHeaderField = 0x3C;
// The magic numbers are written as little-endian values: 'M' is 0x4D and 'Z' is 0x5A, hence
// 0x5A4D.
constexpr std::uint32_t kDosMagic = 0x5A4D;  // "MZ"
constexpr std::uint32_t kPeMagic = 0x4550;   // "PE\0\0"
// Counted from the signature. It takes 4 bytes, and the characteristics sit 18 bytes into the
// header after it: 4 + 18 = 22.
constexpr std::size_t kPeMachine = 4, kPeCharacteristics = 22;
constexpr std::uint32_t kPeDll = 0x2000;      // IMAGE_FILE_DLL
constexpr std::uint32_t kPeExecutable = 0x2;  // IMAGE_FILE_EXECUTABLE_IMAGE

constexpr NamedCode kPeMachines[] = {
    {0x14C, "x86"},
    {0x8664, "x86_64"},
    {0xAA64, "arm64"},
    {0x1C4, "32-bit ARM"},
};

std::optional<FileIdentity> identify_pe(std::span<const unsigned char> head) {
    if (field(head, 0, 2, false) != kDosMagic) return std::nullopt;
    const std::uint32_t pe = field(head, kDosNewHeaderField, 4, false);
    // The signature must lie within the head, otherwise field gives 0 and the file is not taken
    // for PE. Offset 0 is ruled out because the DOS magic is there.
    if (pe == 0 || field(head, pe, 4, false) != kPeMagic) return std::nullopt;
    const std::uint32_t characteristics = field(head, pe + kPeCharacteristics, 2, false);
    // The DLL flag is tested first because a DLL normally carries the executable flag as well.
    const std::string_view role = (characteristics & kPeDll) != 0          ? kLibrary
                                  : (characteristics & kPeExecutable) != 0 ? kProgram
                                                                           : kFile;
    return FileIdentity{std::string(role),
                        std::string(kWindows),
                        {name_of(kPeMachines, field(head, pe + kPeMachine, 2, false), "PE machine")},
                        {}};
}

// Mach-O ---------------------------------------------------------------------

constexpr std::uint32_t kMachMagic32 = 0xFEEDFACE, kMachMagic64 = 0xFEEDFACF;
constexpr std::uint32_t kUniversalMagic = 0xCAFEBABE;
constexpr std::size_t kMachCpuType = 4, kMachFileType = 12;
constexpr std::size_t kUniversalCount = 4, kUniversalFirst = 8, kUniversalEntry = 20, kUniversalOffset = 8;
// A Java class file starts with the same magic; its next field, a version, is
// far above the few slices a universal file has.
constexpr std::uint32_t kMostUniversalSlices = 16;
constexpr std::uint32_t kMachDylib = 6, kMachBundle = 8, kMachExecutable = 2;

constexpr NamedCode kMachCpus[] = {
    {7, "x86"}, {0x01000007, "x86_64"}, {12, "32-bit ARM"}, {0x0100000C, "arm64"}, {0x0200000C, "arm64_32"},
};

// A thin Mach-O header at `offset`: its processor and role, or nothing.
std::optional<FileIdentity> identify_thin_mach(std::span<const unsigned char> head, std::size_t offset) {
    // The 32- and 64-bit headers keep the processor and the file type at the same offsets, so
    // either magic leads to the same reads.
    const std::uint32_t magic = field(head, offset, 4, false);
    if (magic != kMachMagic32 && magic != kMachMagic64) return std::nullopt;
    const std::uint32_t type = field(head, offset + kMachFileType, 4, false);
    const std::string_view role = type == kMachDylib || type == kMachBundle ? kLibrary
                                  : type == kMachExecutable                 ? kProgram
                                                                            : kFile;
    return FileIdentity{std::string(role),
                        std::string(kMacos),
                        {name_of(kMachCpus, field(head, offset + kMachCpuType, 4, false), "Mach-O processor")},
                        {}};
}

std::optional<FileIdentity> identify_mach(std::span<const unsigned char> head) {
    if (auto thin = identify_thin_mach(head, 0)) return thin;
    // The universal header is big-endian whatever its slices use, so its fields are read with
    // true, while the thin header of a slice is read with false.
    if (field(head, 0, 4, true) != kUniversalMagic) return std::nullopt;
    const std::uint32_t slices = field(head, kUniversalCount, 4, true);
    // A Java class file of version 52 gives 52 here and is turned away.
    if (slices == 0 || slices > kMostUniversalSlices) return std::nullopt;
    FileIdentity identity{std::string(kFile), std::string(kMacos), {}, {}};
    for (std::uint32_t i = 0; i < slices; ++i) {
        // Entries of 20 bytes follow the 8-byte header, so the second starts at byte 28: its
        // processor is there and its slice's file offset at byte 36.
        const std::size_t entry = kUniversalFirst + i * kUniversalEntry;
        identity.processors.push_back(name_of(kMachCpus, field(head, entry, 4, true), "Mach-O processor"));
        // The role is the first slice's, where that slice is within the bytes read.
        if (i == 0) {
            // When the first slice starts beyond the head there is no thin header to read, and the
            // role stays "file".
            if (const auto slice = identify_thin_mach(head, field(head, entry + kUniversalOffset, 4, true))) {
                identity.role = slice->role;
            }
        }
    }
    return identity;
}

// "an" before a vowel sound: a vowel, or a letter said with one (x86, s390x).
std::string article_for(std::string_view word) {
    // Only the first letter counts: "an aarch64", "a riscv64", "a macOS".
    const bool vowel = !word.empty() && std::string_view("aeiosxAEIOSX").find(word.front()) != std::string_view::npos;
    return vowel ? "an" : "a";
}

// Three words give "x86_64, arm64 and arm64_32", a single word gives itself, and none give an
// empty text.
std::string joined(const std::vector<std::string> &words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
        text += words[i];
    }
    return text;
}

// The dist/ folder of each build, by its system, processor and C library.
struct DistFolder {
    std::string_view system;
    std::string_view processor;
    std::string_view c_library;
    std::string_view folder;
};
// The C library is empty for Windows and macOS because this_c_library returns nothing there, and
// this_probe needs all three columns to match. Both macOS processors share one folder.
constexpr DistFolder kDistFolders[] = {
    {kWindows, "x86", "", "win32"},
    {kWindows, "x86_64", "", "win64"},
    {kWindows, "arm64", "", "win-arm64"},
    {kLinux, "x86_64", kGlibc, "linux-x86_64"},
    {kLinux, "aarch64", kGlibc, "linux-aarch64"},
    {kLinux, "armhf", kGlibc, "linux-armhf"},
    {kLinux, "riscv64", kGlibc, "linux-riscv64"},
    {kLinux, "x86_64", kMusl, "linux-musl-x86_64"},
    {kLinux, "aarch64", kMusl, "linux-musl-aarch64"},
    {kLinux, "armhf", kMusl, "linux-musl-armhf"},
    {kMacos, "x86_64", "", "macos"},
    {kMacos, "arm64", "", "macos"},
};

// Any platform other than Windows and Apple's counts as Linux.
constexpr std::string_view this_system() {
#if defined(_WIN32)
    return kWindows;
#elif defined(__APPLE__)
    return kMacos;
#else
    return kLinux;
#endif
}

// musl names itself by no macro: its builds say so (REDIVU_MUSL, from the
// musl toolchain files).
constexpr std::string_view this_c_library() {
#if defined(REDIVU_MUSL)
    return kMusl;
#elif defined(__GLIBC__)
    // glibc's own headers define this macro, so the test depends on the standard headers included
    // above.
    return kGlibc;
#else
    return {};
#endif
}

constexpr std::string_view this_processor() {
#if defined(__x86_64__) || defined(_M_X64)
    return "x86_64";
#elif defined(__i386__) || defined(_M_IX86)
    return "x86";
#elif defined(__aarch64__) || defined(_M_ARM64)
    // The ELF table says aarch64, the PE and Mach-O tables say arm64. The name has to be the one
    // files of this system get, or no library would match.
    return this_system() == kLinux ? "aarch64" : "arm64";
#elif defined(__arm__) && defined(__ARM_PCS_VFP)
    // The macro marks the hard-float calling convention, the counterpart of the flag identify_elf
    // tests.
    return "armhf";
#elif defined(__arm__)
    return "armel";
#elif defined(__riscv) && __riscv_xlen == 64
    return "riscv64";
#else
    // No row of kDistFolders has this name, so no folder is suggested.
    return "an unknown processor";
#endif
}

}  // namespace

// The three formats start with different bytes, so at most one of them matches.
std::optional<FileIdentity> identify_file(std::span<const unsigned char> head, const ReadAt &read_at) {
    if (auto elf = identify_elf(head, read_at)) return elf;
    if (auto pe = identify_pe(head)) return pe;
    return identify_mach(head);
}

// For bytes already in memory. What lies beyond them comes back short or empty, so a dynamic
// section outside the head leaves the C library unknown.
std::optional<FileIdentity> identify_file(std::span<const unsigned char> head) {
    return identify_file(head, [head](std::uint64_t offset, std::size_t size) {
        if (offset >= head.size()) return std::vector<unsigned char>{};
        // The offset is below the size here, so the subtraction cannot wrap. With 100 bytes,
        // offset 90 and size 64 give 10 bytes.
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, head.size() - offset));
        const auto from = head.begin() + static_cast<std::ptrdiff_t>(offset);
        return std::vector<unsigned char>(from, from + static_cast<std::ptrdiff_t>(count));
    });
}

std::optional<FileIdentity> identify_file(const std::filesystem::path &path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives the same result as one of an unknown format.
    if (!file) return std::nullopt;
    std::vector<unsigned char> head(kHeaderBytesRead);
    file.read(reinterpret_cast<char *>(head.data()), static_cast<std::streamsize>(head.size()));
    // In a file shorter than kHeaderBytesRead the rest of the buffer is only zero filling.
    // Trimming it makes the bounds checks work on the file's real length.
    head.resize(static_cast<std::size_t>(file.gcount()));
    // Past the header, from the file itself: a dynamic section far into it.
    return identify_file(head, [&file](std::uint64_t offset, std::size_t size) {
        std::vector<unsigned char> bytes;
        // streamoff is signed, so an offset above its maximum would not survive the cast below.
        if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max())) return bytes;
        // A read that hit the end of the file leaves the stream in a failed state, in which seekg
        // fails too. This matters for small files, where the head read alone does so.
        file.clear();
        if (!file.seekg(static_cast<std::streamoff>(offset))) return bytes;
        // The full size is allocated before reading; elf_needed_libraries keeps each request to 64
        // KiB or less.
        bytes.resize(size);
        file.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(size));
        bytes.resize(static_cast<std::size_t>(file.gcount()));
        return bytes;
    });
}

ProbeIdentity this_probe() {
    const std::string_view system = this_system();
    const std::string_view processor = this_processor();
    const std::string_view c_library = this_c_library();
    for (const DistFolder &entry : kDistFolders) {
        if (entry.system == system && entry.processor == processor && entry.c_library == c_library) {
            return {system, processor, c_library, entry.folder};
        }
    }
    // A build without a row, such as armel on Linux, has an empty folder, and foreign_file_reason
    // then leaves out its advice.
    return {system, processor, c_library, {}};
}

// One processor gives "an x86_64 Windows library"; several give "a macOS library for x86_64 and
// arm64".
std::string describe(const FileIdentity &identity) {
    if (identity.processors.size() == 1) {
        const std::string &processor = identity.processors.front();
        return article_for(processor) + " " + processor + " " + identity.system + " " + identity.role;
    }
    return article_for(identity.system) + " " + identity.system + " " + identity.role + " for " +
           joined(identity.processors);
}

// An empty result means that nothing here explains a failed load: system and processor match, and
// the C libraries are equal or one is unknown.
std::string foreign_file_reason(const FileIdentity &identity, const ProbeIdentity &probe,
                                std::string_view library_file_name) {
    const bool same_system = identity.system == probe.system;
    // One matching slice of a universal file is enough.
    const bool same_processor = std::find(identity.processors.begin(), identity.processors.end(),
                                          std::string(probe.processor)) != identity.processors.end();
    std::string reason = "it is " + describe(identity);
    const std::string this_probe_is = "this probe is " + std::string(probe.processor) + " " + std::string(probe.system);
    if (same_system && same_processor) {
        // The same kind but for another C library, where both are known.
        if (identity.c_library.empty() || probe.c_library.empty() || identity.c_library == probe.c_library) return {};
        reason += " for " + identity.c_library + "; " + this_probe_is + " with " + std::string(probe.c_library);
    } else {
        reason += "; " + this_probe_is;
    }
    // On an x86_64 glibc probe, an armhf file gives "it is an armhf Linux library; this probe is
    // x86_64 Linux: use dist/linux-x86_64/" and then the file name.
    if (!probe.dist_folder.empty()) {
        reason += ": use dist/" + std::string(probe.dist_folder) + "/" + std::string(library_file_name);
    }
    return reason;
}

}  // namespace redivu::probe
