// The console on Windows: switched to UTF-8 output and ANSI sequences for the
// probe's lifetime, then put back as it was.
#include "tools/probe/console.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace redivu::probe {
namespace {

constexpr std::chrono::milliseconds kPollSlice{10};
// Not declared by older SDK headers.
constexpr DWORD kVirtualTerminalProcessing = 0x0004;

// Atomic because Windows runs the handler on a thread of its own while the waiting thread reads
// the flag.
std::atomic<bool> interrupt_received{false};
// The saved state belongs to the process, not to the object: a second session started while one is
// alive would overwrite what the first has to put back.
UINT previous_output_code_page = 0;
DWORD previous_output_mode = 0;
bool output_mode_changed = false;

BOOL WINAPI on_console_event(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        interrupt_received = true;
        return TRUE;
    }
    // Other events, such as logoff, go on to the next handler.
    return FALSE;
}

}  // namespace

ConsoleSession::ConsoleSession() {
    previous_output_code_page = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // This fails when output is redirected to a file or pipe; output_mode_changed then stays false
    // and the destructor leaves the mode alone.
    if (GetConsoleMode(output, &previous_output_mode)) {
        output_mode_changed = SetConsoleMode(output, previous_output_mode | kVirtualTerminalProcessing) != 0;
    }
}

ConsoleSession::~ConsoleSession() {
    if (output_mode_changed) SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), previous_output_mode);
    // Zero means the code page could not be read, so there is nothing to restore.
    if (previous_output_code_page != 0) SetConsoleOutputCP(previous_output_code_page);
}

bool ConsoleSession::output_is_terminal() const {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void ConsoleSession::catch_interrupts() { SetConsoleCtrlHandler(on_console_event, TRUE); }

bool ConsoleSession::wait_unless_interrupted(std::chrono::milliseconds duration) const {
    // The handler does not cut sleep_for short, so sleeping in slices of at most 10 ms is what
    // lets an interrupt end a long wait early.
    while (duration.count() > 0 && !interrupted()) {
        const auto slice = std::min(duration, kPollSlice);
        std::this_thread::sleep_for(slice);
        duration -= slice;
    }
    return !interrupted();
}

bool ConsoleSession::interrupted() const { return interrupt_received; }

}  // namespace redivu::probe
