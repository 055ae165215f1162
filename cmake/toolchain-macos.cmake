# Cross build for macOS, one universal file per target (an x86_64 and an arm64
# slice), without an Apple SDK. The driver makes every object, library and
# program universal by itself (CMAKE_OSX_ARCHITECTURES stays empty: CMake's
# multi-processor support looks for Apple's SDKs with xcrun). Zig's toolchain (PyPI's ziglang, pinned in
# tools/python-requirements.txt and installed into .venv/ by
# tools/setup-python.sh) compiles with the macOS C headers and the C++ library
# headers it carries; cmake/macos/universal_driver.py runs it once per -arch,
# links the library with LLVM 16's ld64.lld against Zig's libSystem stubs and
# joins the slices with llvm-lipo-14 (driver's notes say why).
#
# Minimum macOS: 10.12 for the x86_64 slice, the first macOS with
# clock_gettime, which the tick count and the UTC clock read; 11.0 for the
# arm64 slice, the first macOS on Apple silicon. Zig accepts older x86_64
# targets; the library's own calls set the floor.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR universal)
set(CMAKE_OSX_DEPLOYMENT_TARGET 10.12 CACHE STRING "Oldest macOS of the x86_64 slice (arm64: 11.0)")
# No SDK: Zig brings the headers and the system stubs.
set(CMAKE_OSX_SYSROOT "" CACHE PATH "No Apple SDK" FORCE)

set(REDIVU_MACOS_DRIVER ${CMAKE_CURRENT_LIST_DIR}/macos/universal_driver.py)
set(CMAKE_C_COMPILER ${REDIVU_MACOS_DRIVER} cc)
set(CMAKE_CXX_COMPILER ${REDIVU_MACOS_DRIVER} c++)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
set(CMAKE_NM llvm-nm-14)
set(CMAKE_OBJDUMP llvm-objdump-14)
set(CMAKE_INSTALL_NAME_TOOL llvm-install-name-tool-14)
set(REDIVU_LIPO llvm-lipo-14)

set(CMAKE_FIND_ROOT_PATH /nonexistent)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# What CMake's Darwin rules leave out when no macOS answers sw_vers.
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/macos/rules_without_sw_vers.cmake)

# Zig's compiler writes debug information unless told not to; a release
# build carries none (its linker would list the objects' build paths).
set(CMAKE_C_FLAGS_RELEASE_INIT "-g0")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-g0")
