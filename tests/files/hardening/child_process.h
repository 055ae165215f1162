// Runs this program again with other arguments and says how that run ended.
#pragma once

#include <string>
#include <vector>

namespace redivu::hardening {

struct ChildEnd {
    bool by_stack_protector;  // the platform's stack-protector end, not a return or another fault
    bool normal_exit_zero;    // returned 0 from main
    std::string description;  // exit status or signal, as the platform gives it
};

ChildEnd run_self(const char *program, const std::vector<std::string> &arguments);

}  // namespace redivu::hardening
