// The file a user installs: machine, kind, hardening flags, the export
// directory (tests/support/file_images/export_directory.h, shared with the Wine suites,
// which run it on the 64-bit DLL too) and the imports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/support/file_images/export_directory.h"
#include "tests/support/file_images/pe_image.h"

namespace redivu::emulated {
namespace {

using pe::PeImage;
using pe::PeImport;

// The DLLs every Windows installation has; anything else would have to ship with the library.
const std::set<std::string> kSystemDlls = {"kernel32.dll", "user32.dll", "winmm.dll", "msvcrt.dll"};

// What the DLL takes from them, exactly (README, "System requirements"): a
// function more is a change every host's loader sees (a compiler that calls
// memcpy for a copy it can prove disjoint, say).
const std::set<std::string> kImportedFunctions = {"kernel32.dll!GetSystemTime", "kernel32.dll!GetTickCount",
                                                  "msvcrt.dll!memmove",         "msvcrt.dll!memset",
                                                  "user32.dll!GetKeyState",     "winmm.dll!mciSendStringA"};

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

class FileLayout : public ::testing::Test {
protected:
    PeImage image = PeImage::from_file(REDIVU_WIN32_DLL);
};

TEST_F(FileLayout, IsA32BitX86DllWithRelocationsAslrAndDep) {
    EXPECT_EQ(image.machine(), PeImage::kMachineI386);
    EXPECT_NE(image.characteristics() & PeImage::kCharacteristicDll, 0);
    EXPECT_EQ(image.characteristics() & PeImage::kCharacteristicRelocsStripped, 0);
    EXPECT_FALSE(image.relocated_words().empty());
    EXPECT_NE(image.dll_characteristics() & PeImage::kDllDynamicBase, 0) << std::hex << image.dll_characteristics();
    EXPECT_NE(image.dll_characteristics() & PeImage::kDllNxCompat, 0) << std::hex << image.dll_characteristics();
}

TEST_F(FileLayout, ExportDirectoryMatchesTheExportList) {
    const std::vector<std::string> findings = pe::export_directory_findings(image);
    for (std::size_t row = 0; row < findings.size(); ++row) ADD_FAILURE() << "finding " << row << ": " << findings[row];
}

TEST_F(FileLayout, ImportsOnlyFromSystemDllsAndByName) {
    const std::vector<PeImport> imports = image.imports();
    ASSERT_FALSE(imports.empty());
    for (std::size_t i = 0; i < imports.size(); ++i) {
        EXPECT_TRUE(kSystemDlls.contains(lowercase(imports[i].dll)))
            << "row " << i << ": " << imports[i].dll << "!" << imports[i].name;
        EXPECT_FALSE(imports[i].name.empty()) << "row " << i << ": import by ordinal from " << imports[i].dll;
    }
}

TEST_F(FileLayout, ImportsExactlyTheSixFunctionsItAlwaysHad) {
    std::set<std::string> imported;
    for (const PeImport &import : image.imports()) imported.insert(lowercase(import.dll) + "!" + import.name);
    for (const std::string &name : imported)
        EXPECT_TRUE(kImportedFunctions.contains(name)) << "imported beyond: " << name;
    for (const std::string &name : kImportedFunctions) EXPECT_TRUE(imported.contains(name)) << "not imported: " << name;
}

}  // namespace
}  // namespace redivu::emulated
