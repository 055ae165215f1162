# Cross build for 64-bit Windows with Debian's clang 14 and lld 16 over the
# mingw-w64 headers and libraries of Debian's x86_64 mingw g++ (posix threads
# flavour): cmake/mingw_clang_x86.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(REDIVU_TARGET_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_clang_x86.cmake)
