# Linux aarch64 with musl: Zig's toolchain, plain ARMv8-A as the glibc file;
# programs run under qemu-user with Debian's musl:arm64 loader
# (cmake/musl/zig_musl_toolchain.cmake says the rest).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(REDIVU_MUSL_TARGET aarch64-linux-musl)
set(REDIVU_MUSL_CPU generic)
set(REDIVU_MUSL_LOADER /lib/ld-musl-aarch64.so.1)
set(REDIVU_MUSL_LIBC_NAME libc.musl-aarch64.so.1)
set(REDIVU_MUSL_EMULATOR qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/musl/zig_musl_toolchain.cmake)
