// The console on Linux: the terminal speaks UTF-8 and ANSI already.
#include "tools/probe/console.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace redivu::probe {
namespace {

constexpr std::chrono::milliseconds kPollSlice{10};

// This type is one a signal handler may write. Nothing resets it, so after one interrupt each
// later wait returns false at once.
volatile sig_atomic_t interrupt_received = 0;

void on_interrupt(int) { interrupt_received = 1; }

}  // namespace

ConsoleSession::ConsoleSession() = default;
ConsoleSession::~ConsoleSession() = default;

bool ConsoleSession::output_is_terminal() const { return isatty(STDOUT_FILENO) == 1; }

void ConsoleSession::catch_interrupts() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool ConsoleSession::wait_unless_interrupted(std::chrono::milliseconds duration) const {
    // 25 ms is slept as 10, 10 and 5, so a signal that lands just after the test is noticed within
    // about one slice.
    while (duration.count() > 0 && !interrupted()) {
        const auto slice = std::min(duration, kPollSlice);
        // A slice is at most 10000000 ns, below the one second that nanosleep allows in this
        // field, so the seconds can stay 0.
        const timespec pause{0, static_cast<long>(std::chrono::nanoseconds(slice).count())};
        nanosleep(&pause, nullptr);
        duration -= slice;
    }
    return !interrupted();
}

bool ConsoleSession::interrupted() const { return interrupt_received != 0; }

}  // namespace redivu::probe
