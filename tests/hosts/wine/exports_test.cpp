// The export table as the Windows loader reads it: every name and every
// ordinal resolves, to the same code, and nothing else is exported. The
// file's export directory is checked by the one reader and check the
// emulated host uses too (tests/support/file_images/export_directory.h), here on the DLL
// of this bitness.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "exports/export_list.h"
#include "tests/hosts/wine/loaded_library.h"
#include "tests/support/file_images/export_directory.h"
#include "tests/support/file_images/pe_image.h"

namespace redivu::wine {
namespace {

using export_list::kExports;

// True when the address lies in a section the loader maps executable.
bool in_code(const void *address) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(address, &info, sizeof info) == 0) return false;
    constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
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
        const export_list::Export &row = kExports[i];
        const std::string name(row.name);
        const void *by_ordinal =
            reinterpret_cast<const void *>(GetProcAddress(library_module(), MAKEINTRESOURCEA(row.ordinal)));
        EXPECT_EQ(by_ordinal, export_address(name.c_str()))
            << "row " << i << " ordinal " << row.ordinal << " (" << name << ")";
    }
}

TEST(Exports, NoOrdinalOrNameBeyondTheList) {
    const WORD beyond = static_cast<WORD>(kExports.size() + 1);
    EXPECT_EQ(GetProcAddress(library_module(), MAKEINTRESOURCEA(beyond)), nullptr);
    EXPECT_EQ(GetProcAddress(library_module(), MAKEINTRESOURCEA(0)), nullptr);
    // Decorated standard-call names are not what hosts ask for: they must not
    // be exported beside the plain ones.
    EXPECT_EQ(export_address("_stdead@4"), nullptr);
    EXPECT_EQ(export_address("stdead@4"), nullptr);
    EXPECT_EQ(export_address("DllMain"), nullptr);
}

TEST(Exports, FileExportDirectoryMatchesTheExportList) {
    const pe::PeImage image = pe::PeImage::from_file(library_path());
    EXPECT_EQ(image.machine(), sizeof(void *) == 4 ? pe::PeImage::kMachineI386 : pe::PeImage::kMachineAmd64);
    const std::vector<std::string> findings = pe::export_directory_findings(image);
    for (std::size_t row = 0; row < findings.size(); ++row) ADD_FAILURE() << "finding " << row << ": " << findings[row];
}

}  // namespace
}  // namespace redivu::wine
