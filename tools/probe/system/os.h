// What the probe needs from the operating system, one source file per
// system (os_windows.cpp; os_posix.cpp with os_linux.cpp or os_macos.cpp):
// loading a library by path, the folder of the running program, the console,
// random bytes and the browser.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The program's arguments in UTF-8, whatever the system's code page.
std::vector<std::string> utf8_arguments(int argc, char **argv);

// Paths to and from UTF-8 text, the probe's one encoding.
inline std::filesystem::path path_from_utf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string utf8_from_path(const std::filesystem::path &path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

// Folder of the running program: the default library is the one beside it.
std::filesystem::path executable_directory();

// Fills `bytes` from the system's random source; false when it cannot.
bool system_random_bytes(std::span<unsigned char> bytes);

// Keeps a socket (a descriptor, or a SOCKET on Windows) out of the programs
// this one starts: the browser must not hold the panel's port.
void keep_socket_from_children(std::uintptr_t socket);

// The program that opens an address in the user's default browser (POSIX
// systems; Windows asks the shell instead).
const char *browser_opener();

// Asks the desktop to open `url` in the user's default browser, without
// waiting for the browser; false when no opener could be started.
bool open_in_browser(const std::string &url);

// Sets the console up for UTF-8 text and ANSI sequences while it lives, and
// puts back what it found when it goes.
class ConsoleSession {
public:
    ConsoleSession();
    ConsoleSession(const ConsoleSession &) = delete;
    ConsoleSession &operator=(const ConsoleSession &) = delete;
    ~ConsoleSession();

    // True when standard output is an interactive terminal.
    bool output_is_terminal() const;

    // From now on Ctrl-C (or a termination request) sets a flag instead of
    // killing the process, so the terminal can be restored.
    void catch_interrupts();

    // Waits `duration`, returning early (and false) once an interrupt came.
    bool wait_unless_interrupted(std::chrono::milliseconds duration) const;

    bool interrupted() const;

    // Says that the work an interrupt ends has ended (its sockets closed, its
    // last line written). On Windows a closed console waits for this, at most
    // 3 s, before the system ends the process; elsewhere it does nothing. The
    // destructor says it too.
    void stopped();
};

}  // namespace redivu::probe
