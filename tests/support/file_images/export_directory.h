// The export directory of a built DLL file against the export list: the one
// check of the file's export table, run on the 32-bit DLL by the emulated
// host and on the DLL of each bitness by the Wine suites.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "exports/export_list.h"
#include "tests/support/file_images/pe_image.h"

namespace redivu::pe {

inline constexpr const char *kLibraryFileName = "redivu_syst_Kv.dll";
inline constexpr std::uint32_t kFirstOrdinal = 1;

// Each way the directory differs from the list, one line each, naming the
// row; empty when it matches.
inline std::vector<std::string> export_directory_findings(const PeImage &image) {
    std::vector<std::string> findings;
    const auto directory = image.exports();
    if (!directory) return {"no export directory"};
    if (directory->dll_name != kLibraryFileName) findings.push_back("named " + directory->dll_name);
    if (directory->ordinal_base != kFirstOrdinal)
        findings.push_back("ordinals start at " + std::to_string(directory->ordinal_base));
    if (directory->address_count != export_list::kExports.size())
        findings.push_back(std::to_string(directory->address_count) + " addresses for " +
                           std::to_string(export_list::kExports.size()) + " exports");
    if (directory->exports.size() != export_list::kExports.size())
        findings.push_back(std::to_string(directory->exports.size()) + " names");
    for (std::size_t i = 0; i < directory->exports.size(); ++i) {
        const PeExport &entry = directory->exports[i];
        const std::string where = "row " + std::to_string(i) + " " + entry.name + ": ";
        const export_list::Export *listed = export_list::find(entry.name);
        if (listed == nullptr) {
            findings.push_back(where + "not in the export list (a decorated or extra name)");
        } else if (entry.ordinal != listed->ordinal) {
            findings.push_back(where + "ordinal " + std::to_string(entry.ordinal) + ", listed " +
                               std::to_string(listed->ordinal));
        }
        if (i > 0 && !(directory->exports[i - 1].name < entry.name)) findings.push_back(where + "out of byte order");
        // Ordinals run from the first in the byte order of the names.
        if (entry.ordinal != kFirstOrdinal + i) findings.push_back(where + "ordinal out of the names' byte order");
        if (entry.is_forwarder) findings.push_back(where + "a forwarder");
        if (!entry.is_code) findings.push_back(where + "not in an executable section");
    }
    for (const export_list::Export &e : export_list::kExports) {
        const auto &entries = directory->exports;
        if (std::none_of(entries.begin(), entries.end(), [&](const PeExport &x) { return x.name == e.name; }))
            findings.push_back(std::string(e.name) + " missing");
    }
    return findings;
}

}  // namespace redivu::pe
