// The Mac library's tests in the emulated host need the universal file the
// macos preset builds. Without it each test prints one line saying how to
// build it and exits with the code ctest reads as "skipped", so a machine
// that cannot reach PyPI (no Zig toolchain) still passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/hosts/emulated/macos/host_support.h"

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests) && !std::filesystem::exists(redivu::emulated::mac::library_path())) {
        std::printf(
            "SKIPPED: Mac library not run: %s is missing; build it first with "
            "tools/setup-python.sh && cmake --preset macos && cmake --build --preset macos\n",
            redivu::emulated::mac::library_path().c_str());
        return REDIVU_SKIPPED_EXIT_CODE;
    }
    return RUN_ALL_TESTS();
}
