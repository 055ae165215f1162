// Where the probe and the library are on Linux: the shared object's plain
// name, the program's folder from /proc/self/exe, and the desktop's opener.
#include <system_error>

#include "tools/probe/system/os.h"

namespace redivu::probe {

const char *default_library_file_name() { return "libredivu_syst_Kv.so"; }

const char *browser_opener() { return "xdg-open"; }

std::filesystem::path executable_directory() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

}  // namespace redivu::probe
