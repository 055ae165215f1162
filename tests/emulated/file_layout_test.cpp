// The file a user installs: machine, kind, hardening flags, the export
// directory and the imports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "host/export_catalog.h"
#include "host/pe_image.h"

namespace redivu::emulated {
namespace {

constexpr const char *kDllName = "redivu_syst_Kv.dll";
// Checked against the catalog as well as the DLL, so adding or removing an export means changing
// this number together with both.
constexpr std::size_t kExportCount = 44;
// The DLLs every Windows installation has; anything else would have to ship with the library.
const std::set<std::string> kSystemDlls = {"kernel32.dll", "user32.dll", "winmm.dll", "msvcrt.dll"};

// The spelling of DLL names in an import table can mix cases, so they are folded before the lookup
// in kSystemDlls, whose entries are all lowercase.
std::string lowercase(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

class FileLayout : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test parses the DLL from disk again
    // and none depends on another.
    PeImage image = PeImage::from_file(REDIVU_WIN32_DLL);
};

TEST_F(FileLayout, IsA32BitX86DllWithRelocationsAslrAndDep) {
    EXPECT_EQ(image.machine(), PeImage::kMachineI386);
    EXPECT_NE(image.characteristics() & PeImage::kCharacteristicDll, 0);
    EXPECT_EQ(image.characteristics() & PeImage::kCharacteristicRelocsStripped, 0);
    // A clear "stripped" flag does not prove that relocations exist. Without entries to patch, the
    // loader could not move the image, whatever the dynamic base flag says.
    EXPECT_FALSE(image.relocated_words().empty());
    EXPECT_NE(image.dll_characteristics() & PeImage::kDllDynamicBase, 0) << std::hex << image.dll_characteristics();
    EXPECT_NE(image.dll_characteristics() & PeImage::kDllNxCompat, 0) << std::hex << image.dll_characteristics();
}

TEST_F(FileLayout, ExportDirectoryIsNamedAfterTheLibrary) {
    const auto exports = image.exports();
    ASSERT_TRUE(exports.has_value());
    EXPECT_EQ(exports->dll_name, kDllName);
}

TEST_F(FileLayout, ExportsExactlyTheFortyFourUndecoratedNames) {
    const auto exports = image.exports();
    ASSERT_TRUE(exports.has_value());
    std::set<std::string> expected;
    for (const ExportSignature &signature : all_exports()) expected.insert(std::string(signature.name));
    // The set drops duplicates, so a name listed twice in the catalog leaves fewer than 44 entries
    // and stops the test here.
    ASSERT_EQ(expected.size(), kExportCount);
    std::set<std::string> actual;
    for (const PeExport &entry : exports->exports) actual.insert(entry.name);
    EXPECT_EQ(actual, expected);
    // The set comparison hides a name exported twice; the raw entry count shows it.
    EXPECT_EQ(exports->exports.size(), kExportCount);
    EXPECT_EQ(exports->address_count, kExportCount) << "an export without a name";
}

TEST_F(FileLayout, OrdinalsRunFromOneInTheByteOrderOfTheNames) {
    const auto exports = image.exports();
    ASSERT_TRUE(exports.has_value());
    std::vector<PeExport> by_name = exports->exports;
    // std::string orders characters by unsigned byte value, so "Z" comes before "_" and "_" before
    // "a", whatever the locale.
    std::sort(by_name.begin(), by_name.end(), [](const PeExport &a, const PeExport &b) { return a.name < b.name; });
    for (std::size_t i = 0; i < by_name.size(); ++i) {
        // The lowest name must have ordinal 1 and the next 2. A new name in the middle therefore
        // shifts the ordinals of all names after it.
        EXPECT_EQ(by_name[i].ordinal, i + 1) << "row " << i << ": " << by_name[i].name;
    }
}

TEST_F(FileLayout, EveryExportIsCodeAndNoneIsAForwarder) {
    const auto exports = image.exports();
    ASSERT_TRUE(exports.has_value());
    for (std::size_t i = 0; i < exports->exports.size(); ++i) {
        const PeExport &entry = exports->exports[i];
        EXPECT_FALSE(entry.is_forwarder) << "row " << i << ": " << entry.name;
        EXPECT_TRUE(entry.is_code) << "row " << i << ": " << entry.name << " at RVA " << std::hex << entry.rva;
    }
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

}  // namespace
}  // namespace redivu::emulated
