# Linux 32-bit ARM, hard-float, with musl: Zig's toolchain, the glibc file's
# ARMv7-A with VFPv3-D16 and Thumb-2; programs run under qemu-user with
# Debian's musl:armhf loader (cmake/musl/zig_musl_toolchain.cmake says the rest).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(REDIVU_MUSL_TARGET arm-linux-musleabihf)
set(REDIVU_MUSL_CPU generic+v7a+vfp3d16+thumb2)
set(REDIVU_MUSL_LOADER /lib/ld-musl-armhf.so.1)
# Alpine names the C library of its ARMv7 port libc.musl-armv7.so.1 (its loader keeps the armhf name).
set(REDIVU_MUSL_LIBC_NAME libc.musl-armv7.so.1)
set(REDIVU_MUSL_EMULATOR qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/musl/zig_musl_toolchain.cmake)
