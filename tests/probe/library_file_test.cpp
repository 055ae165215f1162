// What the probe reads from a file's header before it says why a library did
// not load: each format's fields written where the format puts them, and the
// words the refusal is made of.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/probe/library_file.h"

namespace redivu::probe {
namespace {

using Bytes = std::vector<unsigned char>;

void put(Bytes &bytes, std::size_t offset, std::uint32_t value, std::size_t size, bool big_endian = false) {
    if (bytes.size() < offset + size) bytes.resize(offset + size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t shift = 8 * (big_endian ? size - 1 - i : i);
        bytes[offset + i] = static_cast<unsigned char>(value >> shift);
    }
}

// An ELF header: class 1 or 2, e_type, e_machine, e_flags.
Bytes elf(unsigned char elf_class, std::uint32_t type, std::uint32_t machine, std::uint32_t flags = 0,
          unsigned char os_abi = 0) {
    Bytes bytes = {0x7F, 'E', 'L', 'F', elf_class, 1, 1, os_abi};
    put(bytes, 16, type, 2);
    put(bytes, 18, machine, 2);
    put(bytes, elf_class == 2 ? 48 : 36, flags, 4);
    return bytes;
}

// A DOS header whose last field points at `header_at`.
Bytes dos_stub(std::uint32_t header_at) {
    Bytes bytes = {'M', 'Z'};
    put(bytes, 0x3C, header_at, 4);
    return bytes;
}

// A DOS stub pointing at a PE header with this machine and these characteristics.
Bytes pe(std::uint32_t machine, std::uint32_t characteristics, std::uint32_t header_at = 0x80) {
    Bytes bytes = dos_stub(header_at);
    put(bytes, header_at, 0x4550, 4);
    put(bytes, header_at + 4, machine, 2);
    put(bytes, header_at + 22, characteristics, 2);
    return bytes;
}

Bytes mach(std::uint32_t cpu, std::uint32_t file_type) {
    Bytes bytes;
    put(bytes, 0, 0xFEEDFACF, 4);
    put(bytes, 4, cpu, 4);
    put(bytes, 12, file_type, 4);
    return bytes;
}

// A universal file of the given processors, its first slice a dylib at 4 KiB.
Bytes universal(const std::vector<std::uint32_t> &cpus) {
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

Bytes text(const std::string &words) { return Bytes(words.begin(), words.end()); }

struct IdentityCase {
    const char *what;
    Bytes head;
    std::optional<std::string> described;  // nothing: no header the probe knows
};

TEST(LibraryFile, EachFormatSaysItsSystemProcessorAndRole) {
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
        ASSERT_EQ(identity.has_value(), c.described.has_value());
        if (identity) {
            EXPECT_EQ(describe(*identity), *c.described);
        }
    }
}

struct ReasonCase {
    const char *what;
    Bytes head;
    ProbeIdentity probe;
    std::string reason;  // empty: the probe's own kind, the system's reason stands
};

TEST(LibraryFile, AFileOfAnotherKindIsNamedWithTheLibraryThatFits) {
    const ProbeIdentity linux_x64{"Linux", "x86_64", "linux-x86_64"};
    const ProbeIdentity windows_x64{"Windows", "x86_64", "win64"};
    const ProbeIdentity macos_arm{"macOS", "arm64", "macos"};
    const ProbeIdentity unlisted{"Linux", "mips", ""};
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
        {"a probe with no dist folder", elf(2, 3, 62), unlisted,
         "it is an x86_64 Linux library; this probe is mips Linux"},
    };
    for (const ReasonCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<FileIdentity> identity = identify_file(c.head);
        ASSERT_TRUE(identity.has_value());
        const char *library = c.probe.system == "Windows" ? "redivu_syst_Kv.dll"
                              : c.probe.system == "macOS" ? "libredivu_syst_Kv.dylib"
                                                          : "libredivu_syst_Kv.so";
        EXPECT_EQ(foreign_file_reason(*identity, c.probe, library), c.reason);
    }
}

TEST(LibraryFile, ThisProbeHasItsDistFolder) {
    const ProbeIdentity probe = this_probe();
    EXPECT_FALSE(probe.dist_folder.empty()) << probe.processor << " " << probe.system;
}

}  // namespace
}  // namespace redivu::probe
