// LoadLibrary-based loading for Windows.
#include "tools/probe/dynamic_library.h"

#include <windows.h>

#include <string>

namespace redivu::probe {
namespace {

// The system's message for an error code, without its trailing line break.
std::string system_message(DWORD code) {
    char *buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the buffer
    // argument, hence the cast. IGNORE_INSERTS is needed because no arguments are passed for
    // placeholders such as %1.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<char *>(&buffer), 0, nullptr);
    // Without a message the length is 0 and the result is just the number, as in " (error 126)".
    std::string message = length != 0 ? std::string(buffer, length) : std::string();
    LocalFree(buffer);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message + " (error " + std::to_string(code) + ")";
}

}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::open(const std::filesystem::path &path, std::string &reason) {
    // The altered search path lets the library's own imports be found beside it.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        // Read at once, before another system call can replace the thread's error code.
        reason = system_message(GetLastError());
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(module));
}

// Addresses obtained through symbol() must not be used after this.
DynamicLibrary::~DynamicLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void *DynamicLibrary::symbol(const char *name) const {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

const char *default_library_file_name() { return "redivu_syst_Kv.dll"; }

std::filesystem::path executable_directory() {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, sizeof buffer / sizeof buffer[0]);
    // 0 means failure, and a length equal to the buffer's 1040 characters means the path was cut
    // short; both fall back to the current directory.
    if (length == 0 || length == sizeof buffer / sizeof buffer[0]) return std::filesystem::current_path();
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
}

}  // namespace redivu::probe
