/*
 * Loads the DLL and keeps its handle, path and bound export addresses in file-level state that the
 * accessors read. load_library has to run first: until then the path is empty and every bound
 * address is null.
 */
#include "tests/hosts/wine/loaded_library.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace redivu::wine {
namespace {

HMODULE module = nullptr;
std::string path_loaded;
std::array<const void *, export_list::kExports.size()> bound{};

}  // namespace

bool load_library(const std::string &path) {
    module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        std::fprintf(stderr, "LoadLibrary(\"%s\") failed: error %lu\n", path.c_str(), GetLastError());
        return false;
    }
    path_loaded = path;
    // A missing name does not end the loop, so one run reports each unresolved export.
    bool all_bound = true;
    for (std::size_t i = 0; i < bound.size(); ++i) {
        const std::string name(export_list::kExports[i].name);
        bound[i] = export_address(name.c_str());
        if (bound[i] == nullptr) {
            std::fprintf(stderr, "GetProcAddress(\"%s\") failed: error %lu\n", name.c_str(), GetLastError());
            all_bound = false;
        }
    }
    return all_bound;
}

HMODULE library_module() { return module; }
const std::string &library_path() { return path_loaded; }

const void *export_address(const char *name) { return reinterpret_cast<const void *>(GetProcAddress(module, name)); }

const void *bound_address(std::string_view name) {
    const export_list::Export *row = export_list::find(name);
    if (row == nullptr) throw std::logic_error("not an export of the list: " + std::string(name));
    // `bound` is filled in table order, so the row's distance from the table start is its index.
    return bound[static_cast<std::size_t>(row - export_list::kExports.data())];
}

}  // namespace redivu::wine
