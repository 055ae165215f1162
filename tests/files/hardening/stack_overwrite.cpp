// A stack overwrite in a program built with the shipped files' protections
// (cmake/target_flags.cmake): a function writes past its buffer over its own
// frame, the saved return address included. It must end in the stack
// protector's failure, never return to the overwritten address.
//
//   stack_overwrite               runs the table below, each row in a child
//   stack_overwrite write BYTES   the child: writes BYTES bytes into 16
//
// The bytes are written one at a time through a pointer the compiler cannot
// follow, so neither a fortified copy nor a bound the compiler proves stops
// the write before the protector sees it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/files/hardening/child_process.h"

#if defined(_WIN32)
extern "C" std::uintptr_t __stack_chk_guard;  // NOLINT(bugprone-reserved-identifier)
// The default cookie the guard starts at (exports/windows/stack_cookie.cpp).
#if defined(_WIN64)
constexpr std::uintptr_t kDefaultCookie = 0x00002B992DDFA232;
#else
constexpr std::uintptr_t kDefaultCookie = 0xBB40E64E;
#endif
#endif

namespace {

constexpr std::size_t kBufferBytes = 16;
constexpr unsigned char kFill = 0x41;

[[gnu::noinline]] unsigned write_into_buffer(std::size_t count) {
    unsigned char buffer[kBufferBytes];
    unsigned char *hidden = buffer;
    asm volatile("" : "+r"(hidden));  // the compiler no longer knows what HIDDEN points to
    for (std::size_t i = 0; i < count; ++i) hidden[i] = kFill;
    asm volatile("" : : "r"(hidden) : "memory");
    return buffer[0];
}

struct Row {
    std::size_t bytes;
    bool overwrites;  // past the buffer, over the guard and the return address
};
constexpr Row kRows[] = {
    {kBufferBytes, false},
    {kBufferBytes + 256, true},
};

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) {
        write_into_buffer(std::strtoul(argv[2], nullptr, 10));
        return 0;
    }
    int failures = 0;
#if defined(_WIN32)
    // The loader replaced the default cookie when it mapped this program.
    const bool randomised = __stack_chk_guard != kDefaultCookie;
    std::printf("stack guard %#llx: %s\n", static_cast<unsigned long long>(__stack_chk_guard),
                randomised ? "replaced by the loader" : "FAIL: still the default cookie");
    failures += !randomised;
#endif
    int index = 0;
    for (const Row &row : kRows) {
        const redivu::hardening::ChildEnd end =
            redivu::hardening::run_self(argv[0], {"write", std::to_string(row.bytes)});
        const bool ok = row.overwrites ? end.by_stack_protector : end.normal_exit_zero;
        std::printf("row %d: %zu bytes into %zu: %s, %s -> %s\n", index, row.bytes, kBufferBytes,
                    end.description.c_str(), end.by_stack_protector ? "the stack protector's end" : "no protector",
                    ok ? "ok" : "FAIL");
        std::fflush(stdout);
        failures += !ok;
        ++index;
    }
    return failures == 0 ? 0 : 1;
}
