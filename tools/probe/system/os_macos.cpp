// Where the probe and the library are on macOS: the universal library's
// name, and the program's folder from the loader (_NSGetExecutablePath), with
// links resolved.
#include <mach-o/dyld.h>

#include <cstdint>
#include <system_error>
#include <vector>

#include "tools/probe/system/os.h"

namespace redivu::probe {

const char *default_library_file_name() { return "libredivu_syst_Kv.dylib"; }

const char *browser_opener() { return "open"; }

std::filesystem::path executable_directory() {
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);  // fails, giving the size the path needs
    std::vector<char> buffer(size + 1, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) return std::filesystem::current_path();
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical(buffer.data(), error);
    return error ? std::filesystem::path(buffer.data()).parent_path() : self.parent_path();
}

}  // namespace redivu::probe
