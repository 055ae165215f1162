// What the probe needs from the console, one source file per platform:
// UTF-8 output, whether stdout is a terminal, and Ctrl-C as a request to stop.
#pragma once

#include <chrono>

namespace redivu::probe {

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
};

}  // namespace redivu::probe
