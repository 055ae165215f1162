// On Linux the stack protector's failure (glibc's __stack_chk_fail) prints
// "*** stack smashing detected ***" and raises SIGABRT: the child's standard
// error is read through a pipe and both must be seen. glibc writes the message
// to the terminal when there is one; LIBC_FATAL_STDERR_ sends it to standard
// error in every case.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/files/hardening/child_process.h"

namespace redivu::hardening {

namespace {

constexpr const char *kStackSmashing = "*** stack smashing detected ***";

std::string read_all(int descriptor) {
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            return text;
        }
    }
}

std::string one_line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char &c : text)
        if (c == '\n') c = ' ';
    return text.empty() ? "nothing" : "\"" + text + "\"";
}

}  // namespace

ChildEnd run_self(const char *program, const std::vector<std::string> &arguments) {
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    int error_pipe[2];
    if (pipe(error_pipe) != 0) return {false, false, "could not make a pipe for the child's standard error"};
    const pid_t child = fork();
    if (child == 0) {
        dup2(error_pipe[1], STDERR_FILENO);
        close(error_pipe[0]);
        close(error_pipe[1]);
        setenv("LIBC_FATAL_STDERR_", "1", 1);
        execv(program, argv.data());
        _exit(127);
    }
    close(error_pipe[1]);
    const std::string error_output = child < 0 ? std::string() : read_all(error_pipe[0]);
    close(error_pipe[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return {false, false, "could not run the child"};
    const std::string said = "; standard error: " + one_line(error_output);
    if (WIFSIGNALED(status)) {
        const int signal_number = WTERMSIG(status);
        const bool protector = signal_number == SIGABRT && error_output.find(kStackSmashing) != std::string::npos;
        return {protector, false,
                "ended by signal " + std::to_string(signal_number) + " (" + strsignal(signal_number) + ")" + said};
    }
    const int code = WEXITSTATUS(status);
    return {false, code == 0, "exited with status " + std::to_string(code) + said};
}

}  // namespace redivu::hardening
