// Loading a driver library by path at run time. One source file per platform
// implements this (dlopen on Linux, LoadLibrary on Windows).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace redivu::probe {

class DynamicLibrary {
public:
    // Loads the file at `path`. On failure returns null and sets `reason` to
    // the system's own explanation.
    static std::unique_ptr<DynamicLibrary> open(const std::filesystem::path &path, std::string &reason);

    DynamicLibrary(const DynamicLibrary &) = delete;
    DynamicLibrary &operator=(const DynamicLibrary &) = delete;
    ~DynamicLibrary();

    // The address of an exported function, or null when the library lacks it.
    void *symbol(const char *name) const;

private:
    explicit DynamicLibrary(void *handle) : handle_(handle) {}
    void *handle_;
};

// File name the driver library has on this platform.
const char *default_library_file_name();

// Folder of the running program: the default library is the one beside it.
std::filesystem::path executable_directory();

}  // namespace redivu::probe
