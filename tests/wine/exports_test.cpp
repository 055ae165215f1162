// The export table as the Windows loader reads it: every name and every
// ordinal resolves, to the same code, and nothing else is exported.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string_view>

#include "tests/wine/export_catalogue.h"
#include "tests/wine/loaded_library.h"

namespace redivu::wine {
namespace {

// Checks the loaded library from two sides, through GetProcAddress and by reading the export
// directory in the mapped image, and holds both against kExports. The headers lead to the
// directory, whose offsets from the image base become pointers that are compared with the
// catalogue or tested for execute permission. The directory test walks names and rows by the same
// index, so kExports must stay sorted by name in byte order.
const IMAGE_EXPORT_DIRECTORY &export_directory() {
    const auto *base = reinterpret_cast<const BYTE *>(library_module());
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // The address is relative to the image base and can be added to it directly because the loader
    // has already mapped the sections; in the file on disk it would need translating.
    return *reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + entry.VirtualAddress);
}

template <typename T>
const T *at_rva(DWORD rva) {
    return reinterpret_cast<const T *>(reinterpret_cast<const BYTE *>(library_module()) + rva);
}

// True when the address lies in a section the loader maps executable.
bool in_code(const void *address) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(address, &info, sizeof info) == 0) return false;
    constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // Modifier bits such as PAGE_GUARD can be combined with the protection value, so this tests a
    // mask rather than equality.
    return (info.Protect & kExecutable) != 0;
}

TEST(Exports, EveryNameResolvesToCode) {
    for (std::size_t i = 0; i < kExports.size(); ++i) {
        const std::string name(kExports[i].name);
        const void *address = export_address(name.c_str());
        EXPECT_NE(address, nullptr) << "row " << i << " " << name;
        EXPECT_TRUE(in_code(address)) << "row " << i << " " << name << " at " << address;
    }
}

TEST(Exports, EveryOrdinalResolvesToItsName) {
    for (std::size_t i = 0; i < kExports.size(); ++i) {
        const ExportRow &row = kExports[i];
        const std::string name(row.name);
        // MAKEINTRESOURCEA puts the ordinal in the pointer's low word, which GetProcAddress takes
        // as a number instead of a name.
        const void *by_ordinal = reinterpret_cast<const void *>(
            GetProcAddress(library_module(), MAKEINTRESOURCEA(row.ordinal)));
        // Two null pointers would compare equal here; EveryNameResolvesToCode is what rules that
        // out.
        EXPECT_EQ(by_ordinal, export_address(name.c_str()))
            << "row " << i << " ordinal " << row.ordinal << " (" << name << ")";
    }
}

TEST(Exports, NoOrdinalOrNameBeyondTheFortyFour) {
    const WORD beyond = static_cast<WORD>(kExports.size() + 1);
    EXPECT_EQ(GetProcAddress(library_module(), MAKEINTRESOURCEA(beyond)), nullptr);
    EXPECT_EQ(GetProcAddress(library_module(), MAKEINTRESOURCEA(0)), nullptr);
    // Decorated standard-call names are not what hosts ask for: they must not
    // be exported beside the plain ones.
    EXPECT_EQ(export_address("_stdead@4"), nullptr);
    EXPECT_EQ(export_address("stdead@4"), nullptr);
    EXPECT_EQ(export_address("DllMain"), nullptr);
}

TEST(Exports, DirectoryListsExactlyTheFortyFourInByteOrder) {
    const IMAGE_EXPORT_DIRECTORY &directory = export_directory();
    EXPECT_STREQ(at_rva<char>(directory.Name), "redivu_syst_Kv.dll");
    EXPECT_EQ(directory.Base, 1u);
    // The counts must match before the loop, which indexes the directory's arrays up to
    // kExports.size().
    ASSERT_EQ(directory.NumberOfFunctions, kExports.size());
    ASSERT_EQ(directory.NumberOfNames, kExports.size());
    const auto *names = at_rva<DWORD>(directory.AddressOfNames);
    const auto *name_ordinals = at_rva<WORD>(directory.AddressOfNameOrdinals);
    for (std::size_t i = 0; i < kExports.size(); ++i) {
        const std::string_view listed(at_rva<char>(names[i]));
        EXPECT_EQ(listed, kExports[i].name) << "row " << i;
        // The table holds indexes into AddressOfFunctions, not ordinals: index 0 with Base 1 is
        // ordinal 1.
        EXPECT_EQ(name_ordinals[i] + directory.Base, kExports[i].ordinal)
            << "row " << i << " " << listed;
    }
}

TEST(Exports, NoForwardersAndNoData) {
    const IMAGE_EXPORT_DIRECTORY &directory = export_directory();
    const auto *functions = at_rva<DWORD>(directory.AddressOfFunctions);
    for (DWORD i = 0; i < directory.NumberOfFunctions; ++i) {
        // A forwarder's entry points at a text inside the export directory and an exported
        // variable's at data, so neither should lie in executable memory.
        const void *address = at_rva<BYTE>(functions[i]);
        EXPECT_TRUE(in_code(address)) << "ordinal " << i + directory.Base << " at " << address;
    }
}

}  // namespace
}  // namespace redivu::wine
