/*
 * Loads one DLL into the process and keeps its module handle, its path and a table of typed
 * function pointers in file-level variables that the accessors at the end hand out. load_library
 * has to come first: until it has run, the table holds null pointers and the path is empty.
 * Binding goes on past a missing name, so one run prints every name that fails to resolve.
 */
#include "tests/wine/loaded_library.h"

#include <cstdio>

namespace redivu::wine {
namespace {

HMODULE module = nullptr;
std::string path_loaded;
HostApi bound{};
// Only ever cleared, by bind, so a single unresolved name makes load_library return false.
bool all_bound = true;

template <typename Function>
void bind(const char *name, Function &slot) {
    // Function is deduced from the slot, so the pointer takes the declared type with its calling
    // convention. The step through void * keeps GCC from warning about a cast between unrelated
    // function types.
    slot = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    if (slot == nullptr) {
        std::fprintf(stderr, "GetProcAddress(\"%s\") failed: error %lu\n", name, GetLastError());
        all_bound = false;
    }
}

void bind_all() {
    bind("stdead", bound.stdead);
    bind("stdea", bound.stdea);
    bind("stdnead", bound.stdnead);
    bind("stdnea", bound.stdnea);
    bind("stdsad", bound.stdsad);
    bind("stdsa", bound.stdsa);
    bind("stdnsad", bound.stdnsad);
    bind("stdnsa", bound.stdnsa);
    bind("stdeb", bound.stdeb);
    bind("stdneb", bound.stdneb);
    bind("stdsb", bound.stdsb);
    bind("stdnsb", bound.stdnsb);
    bind("stddetail", bound.stddetail);
    bind("stdtitre", bound.stdtitre);

    bind("cead", bound.cead);
    bind("cea", bound.cea);
    bind("cnead", bound.cnead);
    bind("cnea", bound.cnea);
    bind("csad", bound.csad);
    bind("csa", bound.csa);
    bind("cnsad", bound.cnsad);
    bind("cnsa", bound.cnsa);
    bind("ceb", bound.ceb);
    bind("cneb", bound.cneb);
    bind("csb", bound.csb);
    bind("cnsb", bound.cnsb);
    bind("cdetail", bound.cdetail);
    bind("ctitre", bound.ctitre);

    bind("stdeadouble", bound.stdeadouble);
    bind("stdneadouble", bound.stdneadouble);
    bind("stdsadouble", bound.stdsadouble);
    bind("stdnsadouble", bound.stdnsadouble);
    bind("stdebdouble", bound.stdebdouble);
    bind("stdnebdouble", bound.stdnebdouble);
    bind("stdsbdouble", bound.stdsbdouble);
    bind("stdnsbdouble", bound.stdnsbdouble);

    bind("ceadouble", bound.ceadouble);
    bind("cneadouble", bound.cneadouble);
    bind("csadouble", bound.csadouble);
    bind("cnsadouble", bound.cnsadouble);
    bind("cebdouble", bound.cebdouble);
    bind("cnebdouble", bound.cnebdouble);
    bind("csbdouble", bound.csbdouble);
    bind("cnsbdouble", bound.cnsbdouble);
}

}  // namespace

bool load_library(const std::string &path) {
    module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        std::fprintf(stderr, "LoadLibrary(\"%s\") failed: error %lu\n", path.c_str(), GetLastError());
        return false;
    }
    // Set only once the load has succeeded. The module is not freed here, which keeps the pointers
    // in the table valid.
    path_loaded = path;
    bind_all();
    return all_bound;
}

HMODULE library_module() { return module; }
const std::string &library_path() { return path_loaded; }
const HostApi &api() { return bound; }

const void *export_address(const char *name) {
    return reinterpret_cast<const void *>(GetProcAddress(module, name));
}

}  // namespace redivu::wine
