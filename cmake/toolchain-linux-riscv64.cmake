# Cross build for 64-bit RISC-V Linux (rv64gc, the RVA20 baseline; the lp64d
# ABI: Debian's riscv64) with Debian's cross compiler and its C library under
# /usr/riscv64-linux-gnu. Test programs run under qemu-user, called
# explicitly (not through binfmt_misc) with the same C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(REDIVU_CROSS_SYSROOT /usr/riscv64-linux-gnu)
set(CMAKE_C_COMPILER riscv64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)
# The compiler's default is rv64gc already; said here, so no newer extension
# (vector, bit manipulation) comes in with another compiler's default.
set(CMAKE_C_FLAGS_INIT "-march=rv64gc -mabi=lp64d")
set(CMAKE_CXX_FLAGS_INIT "-march=rv64gc -mabi=lp64d")
set(CMAKE_FIND_ROOT_PATH ${REDIVU_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64-static -L ${REDIVU_CROSS_SYSROOT})
