// The emulated host's tests need the 32-bit DLL the win32 preset puts in
// dist/win32. Without it each test prints one line saying so and exits with
// the code ctest reads as "skipped", instead of failing on a missing file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests) && !std::filesystem::exists(REDIVU_WIN32_DLL)) {
        std::printf(
            "SKIPPED: emulated host not run: %s is missing; build it first with "
            "cmake --preset win32 && cmake --build --preset win32\n",
            REDIVU_WIN32_DLL);
        return REDIVU_SKIPPED_EXIT_CODE;
    }
    return RUN_ALL_TESTS();
}
