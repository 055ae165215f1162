// dlopen-based loading for Linux.
#include "tools/probe/dynamic_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <system_error>

namespace redivu::probe {

std::unique_ptr<DynamicLibrary> DynamicLibrary::open(const std::filesystem::path &path, std::string &reason) {
    // RTLD_NOW: a library with unresolved imports fails here, with a reason,
    // rather than later in the middle of a call.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char *error = dlerror();
        reason = error != nullptr ? error : "dlopen failed without a reason";
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

DynamicLibrary::~DynamicLibrary() { dlclose(handle_); }

void *DynamicLibrary::symbol(const char *name) const { return dlsym(handle_, name); }

const char *default_library_file_name() { return "libredivu_syst_Kv.so"; }

std::filesystem::path executable_directory() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

}  // namespace redivu::probe
