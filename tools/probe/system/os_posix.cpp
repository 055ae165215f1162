// The probe's system services on Linux and macOS: dlopen, and a terminal
// that speaks UTF-8 and ANSI already. Where the library and the program are
// is each system's own: os_linux.cpp, os_macos.cpp.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "tools/probe/system/os.h"

namespace redivu::probe {
namespace {

constexpr std::chrono::milliseconds kPollSlice{10};
constexpr char kRandomDevice[] = "/dev/urandom";
constexpr int kExecFailed = 127;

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

bool system_random_bytes(std::span<unsigned char> bytes) {
    // The device rather than getrandom(): the probe runs on C libraries older
    // than that call (glibc 2.17) and on macOS.
    const int device = ::open(kRandomDevice, O_RDONLY | O_CLOEXEC);
    if (device < 0) return false;
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(device, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(device);
    return filled == bytes.size();
}

void keep_socket_from_children(std::uintptr_t socket) { fcntl(static_cast<int>(socket), F_SETFD, FD_CLOEXEC); }

bool open_in_browser(const std::string &url) {
    // The opener runs in a grandchild, which nobody waits for: the child that
    // started it is reaped here at once, whatever the browser does. A pipe
    // closed by a successful exec (or given the failure) tells the child
    // whether the opener started.
    int started[2];
    if (pipe(started) != 0) return false;
    fcntl(started[1], F_SETFD, FD_CLOEXEC);
    const pid_t child = fork();
    if (child < 0) {
        ::close(started[0]);
        ::close(started[1]);
        return false;
    }
    if (child == 0) {
        setsid();
        const pid_t opener = fork();
        if (opener == 0) {
            ::close(started[0]);
            const int quiet = ::open("/dev/null", O_RDWR);
            if (quiet >= 0) {
                dup2(quiet, STDIN_FILENO);
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            execlp(browser_opener(), browser_opener(), url.c_str(), static_cast<char *>(nullptr));
            const char failed = 1;
            [[maybe_unused]] const ssize_t told = ::write(started[1], &failed, 1);
            _exit(kExecFailed);
        }
        ::close(started[1]);
        char failed = 0;
        const bool opener_started = opener > 0 && ::read(started[0], &failed, 1) == 0;
        _exit(opener_started ? 0 : kExecFailed);
    }
    ::close(started[1]);
    ::close(started[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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

void ConsoleSession::stopped() {}

}  // namespace redivu::probe
