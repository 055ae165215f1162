// On Linux the stack protector's failure (glibc's __stack_chk_fail) prints
// "*** stack smashing detected ***" and raises SIGABRT.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/hardening/child_process.h"

namespace redivu::hardening {

ChildEnd run_self(const char *program, const std::vector<std::string> &arguments) {
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return {false, false, "could not run the child"};
    if (WIFSIGNALED(status)) {
        const int signal_number = WTERMSIG(status);
        return {signal_number == SIGABRT, false,
                "ended by signal " + std::to_string(signal_number) + " (" + strsignal(signal_number) + ")"};
    }
    const int code = WEXITSTATUS(status);
    return {false, code == 0, "exited with status " + std::to_string(code)};
}

}  // namespace redivu::hardening
