# Shared part of the Linux-with-musl toolchain files (toolchain-linux-musl-*.cmake):
# Zig's toolchain (PyPI's ziglang, pinned in tools/python-requirements.txt,
# installed into .venv/ by tools/setup-python.sh) compiles and links for
# REDIVU_MUSL_TARGET against the musl it carries, with its own C++ runtime
# (libc++, libc++abi, libunwind) linked into every file statically. The
# including file sets:
#   REDIVU_MUSL_TARGET     Zig's target, as <processor>-linux-<musl ABI>
#   REDIVU_MUSL_CPU        Zig's -mcpu: the processors' baseline the glibc
#                          file of the same processor is built for
#   REDIVU_MUSL_LOADER     musl's loader of that processor, which Debian's
#                          musl package (multiarch for the ARM ones) installs
#   REDIVU_MUSL_LIBC_NAME  the name of musl's C library on Alpine, which the
#                          files name (cmake/musl/musl_link_inputs.cmake)
#   REDIVU_MUSL_EMULATOR   qemu-user for a foreign processor, empty for x86_64
# Test programs start through the musl loader their program header names
# (PT_INTERP), under qemu-user (CMAKE_CROSSCOMPILING_EMULATOR) where the
# processor needs it. The loader is not named on the command line: a program
# started so would see the loader as /proc/self/exe, and the probe finds its
# library from there.
set(CMAKE_SYSTEM_NAME Linux)
set(REDIVU_MUSL ON)

get_filename_component(redivu_root ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
file(GLOB redivu_zig ${redivu_root}/.venv/lib/python3*/site-packages/ziglang/zig)
if(NOT redivu_zig)
  message(FATAL_ERROR "No Zig in ${redivu_root}/.venv (tools/setup-python.sh installs it from PyPI)")
endif()
list(GET redivu_zig -1 redivu_zig)
set(redivu_zig_target -target ${REDIVU_MUSL_TARGET} -mcpu=${REDIVU_MUSL_CPU})
set(CMAKE_C_COMPILER ${redivu_zig} cc ${redivu_zig_target})
set(CMAKE_CXX_COMPILER ${redivu_zig} c++ ${redivu_zig_target})
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
# Zig builds its C++ runtime for a target into the user's cache on the first
# link that needs it: links take the lock of cmake/zig_cache_lock.py.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(CMAKE_C_LINKER_LAUNCHER ${Python3_EXECUTABLE} ${redivu_root}/cmake/zig_cache_lock.py)
set(CMAKE_CXX_LINKER_LAUNCHER ${Python3_EXECUTABLE} ${redivu_root}/cmake/zig_cache_lock.py)

# Nothing of this machine's glibc world is found for the target.
set(CMAKE_FIND_ROOT_PATH /nonexistent)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(REDIVU_CROSS_LOADER ${REDIVU_MUSL_LOADER})
set(CMAKE_CROSSCOMPILING_EMULATOR ${REDIVU_MUSL_EMULATOR})

# Programs link musl's loader and libc.so dynamically (Zig links musl
# programs statically unless told), as position-independent executables: the
# probe and the test programs load the library with dlopen, which a static
# musl program cannot.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-dynamic -pie")

# Zig's compiler writes debug information unless told not to; a release
# build carries none (it would name the build folders).
set(CMAKE_C_FLAGS_RELEASE_INIT "-g0")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-g0")
