// The probe's system services on Linux and macOS: dlopen, and a terminal
// that speaks UTF-8 and ANSI already. Where the library and the program are
// is each system's own: platform_linux.cpp, platform_macos.cpp.
#include <dlfcn.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "tools/probe/platform.h"

namespace redivu::probe {
namespace {

constexpr std::chrono::milliseconds kPollSlice{10};

volatile sig_atomic_t interrupt_received = 0;

void on_interrupt(int) { interrupt_received = 1; }

}  // namespace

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

// Linux and macOS pass the arguments' bytes as they are; UTF-8 terminals give UTF-8.
std::vector<std::string> utf8_arguments(int argc, char **argv) { return {argv, argv + argc}; }

ConsoleSession::ConsoleSession() = default;
ConsoleSession::~ConsoleSession() = default;

bool ConsoleSession::output_is_terminal() const { return isatty(STDOUT_FILENO) == 1; }

void ConsoleSession::catch_interrupts() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    // A write blocked on a slow terminal goes on after the signal instead of
    // failing with EINTR, which would end a clean Ctrl-C as a write error;
    // the pause between refreshes still wakes (nanosleep is never restarted).
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool ConsoleSession::wait_unless_interrupted(std::chrono::milliseconds duration) const {
    while (duration.count() > 0 && !interrupted()) {
        const auto slice = std::min(duration, kPollSlice);
        const timespec pause{0, static_cast<long>(std::chrono::nanoseconds(slice).count())};
        nanosleep(&pause, nullptr);
        duration -= slice;
    }
    return !interrupted();
}

bool ConsoleSession::interrupted() const { return interrupt_received != 0; }

}  // namespace redivu::probe
