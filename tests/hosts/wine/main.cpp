// Runs the suite against the DLL named by --library=PATH (a Windows path).
// With --thread-control it only runs the threads control (thread_control.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/hosts/wine/loaded_library.h"
#include "tests/hosts/wine/thread_control.h"

namespace {
constexpr char kLibraryOption[] = "--library=";
}

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], redivu::wine::kThreadControlOption) == 0) return redivu::wine::run_thread_control();
        if (std::strncmp(argv[i], kLibraryOption, sizeof kLibraryOption - 1) == 0) {
            path = argv[i] + sizeof kLibraryOption - 1;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: %s %sPATH-TO-DLL [gtest options]\n", argv[0], kLibraryOption);
        return 2;
    }
    if (!redivu::wine::load_library(path)) return 1;
    std::printf("library: %s (%zu-bit)\n", path.c_str(), sizeof(void *) * 8);
    return RUN_ALL_TESTS();
}
