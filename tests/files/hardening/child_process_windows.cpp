// On Windows the stack protector's failure (exports/windows/stack_cookie.cpp)
// is the fast-fail interrupt: the process ends at once with
// STATUS_STACK_BUFFER_OVERRUN.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/files/hardening/child_process.h"

namespace redivu::hardening {

namespace {
constexpr DWORD kStackBufferOverrun = 0xC0000409;
}

ChildEnd run_self(const char *program, const std::vector<std::string> &arguments) {
    std::string command_line = std::string("\"") + program + "\"";
    for (const std::string &argument : arguments) command_line += " " + argument;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return {false, false, "could not run the child: error " + std::to_string(GetLastError())};
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    char text[16];
    std::snprintf(text, sizeof text, "%#lx", static_cast<unsigned long>(code));
    return {code == kStackBufferOverrun, code == 0, std::string("exited with status ") + text};
}

}  // namespace redivu::hardening
