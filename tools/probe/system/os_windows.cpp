// The probe's system services on Windows: LoadLibrary, the module file name,
// random bytes, the shell's browser opener, and a console switched to UTF-8
// output and ANSI sequences for the probe's lifetime, then put back as it was.
#include <windows.h>
#include <bcrypt.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/probe/system/os.h"

namespace redivu::probe {
namespace {

constexpr std::chrono::milliseconds kPollSlice{10};
// How long a closed console waits for the probe to stop cleanly: Windows ends
// the process 5 s after CTRL_CLOSE_EVENT whatever the handler does.
constexpr DWORD kCloseWaitMs = 3000;
// Not declared by older SDK headers.
constexpr DWORD kVirtualTerminalProcessing = 0x0004;
// Where the system's messages name the file they are about ("Bad EXE format for %1.").
constexpr std::string_view kFileInsert = "%1";
// ShellExecute returns a value above this on success.
constexpr INT_PTR kShellExecuteLastError = 32;

std::atomic<bool> interrupt_received{false};
// Set by ConsoleSession::stopped(): the work has ended and said so.
HANDLE stopped_event = nullptr;
UINT previous_output_code_page = 0;
DWORD previous_output_mode = 0;
bool output_mode_changed = false;

// Runs on a thread of its own. Ctrl-C and Ctrl-Break only set the flag. A
// closed console ends the process as soon as this returns, so it waits (a
// bounded time) until the main thread has stopped: the panel's sockets closed
// and "stopped" written.
BOOL WINAPI on_console_event(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        interrupt_received = true;
        if (event == CTRL_CLOSE_EVENT && stopped_event != nullptr) WaitForSingleObject(stopped_event, kCloseWaitMs);
        return TRUE;
    }
    return FALSE;
}

std::string utf8_from_wide(const wchar_t *wide, int length) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

// The system's message for an error code about `file`, in UTF-8 like the rest
// of the output, its insert filled in and its trailing line break removed.
std::string system_message(DWORD code, const std::string &file) {
    wchar_t *buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::string message = length != 0 ? utf8_from_wide(buffer, static_cast<int>(length)) : std::string();
    LocalFree(buffer);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    for (std::size_t at = message.find(kFileInsert); at != std::string::npos;
         at = message.find(kFileInsert, at + file.size())) {
        message.replace(at, kFileInsert.size(), file);
    }
    return message + " (error " + std::to_string(code) + ")";
}

}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::open(const std::filesystem::path &path, std::string &reason) {
    // The altered search path lets the library's own imports be found beside it.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        reason = system_message(GetLastError(), utf8_from_path(path));
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(module));
}

DynamicLibrary::~DynamicLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void *DynamicLibrary::symbol(const char *name) const {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

const char *default_library_file_name() { return "redivu_syst_Kv.dll"; }

std::vector<std::string> utf8_arguments(int argc, char **argv) {
    // argv holds the arguments in the ANSI code page, where a path with other
    // characters does not fit: they are read again from the wide command line.
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr || count != argc) {
        if (wide != nullptr) LocalFree(wide);
        return {argv, argv + argc};
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(utf8_from_wide(wide[i], static_cast<int>(wcslen(wide[i]))));
    LocalFree(wide);
    return arguments;
}

std::filesystem::path executable_directory() {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, sizeof buffer / sizeof buffer[0]);
    if (length == 0 || length == sizeof buffer / sizeof buffer[0]) return std::filesystem::current_path();
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
}

bool system_random_bytes(std::span<unsigned char> bytes) {
    return BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) ==
           0;
}

void keep_socket_from_children(std::uintptr_t socket) {
    SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
}

bool open_in_browser(const std::string &url) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, url.data(), static_cast<int>(url.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, url.data(), static_cast<int>(url.size()), wide.data(), length);
    // ShellExecute hands the address to the default browser and returns.
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > kShellExecuteLastError;
}

ConsoleSession::ConsoleSession() {
    previous_output_code_page = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (GetConsoleMode(output, &previous_output_mode)) {
        output_mode_changed = SetConsoleMode(output, previous_output_mode | kVirtualTerminalProcessing) != 0;
    }
}

ConsoleSession::~ConsoleSession() {
    stopped();
    if (output_mode_changed) SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), previous_output_mode);
    if (previous_output_code_page != 0) SetConsoleOutputCP(previous_output_code_page);
}

bool ConsoleSession::output_is_terminal() const {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void ConsoleSession::catch_interrupts() {
    // Manual reset: once set, every later close finds it set.
    if (stopped_event == nullptr) stopped_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void ConsoleSession::stopped() {
    if (stopped_event != nullptr) SetEvent(stopped_event);
}

bool ConsoleSession::wait_unless_interrupted(std::chrono::milliseconds duration) const {
    while (duration.count() > 0 && !interrupted()) {
        const auto slice = std::min(duration, kPollSlice);
        std::this_thread::sleep_for(slice);
        duration -= slice;
    }
    return !interrupted();
}

bool ConsoleSession::interrupted() const { return interrupt_received; }

}  // namespace redivu::probe
