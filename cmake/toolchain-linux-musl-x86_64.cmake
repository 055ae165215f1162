# Linux x86_64 with musl (Alpine, Void): Zig's toolchain, the x86-64 baseline
# of the glibc file (cmake/musl/zig_musl_toolchain.cmake says the rest).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(REDIVU_MUSL_TARGET x86_64-linux-musl)
set(REDIVU_MUSL_CPU baseline)
set(REDIVU_MUSL_LOADER /lib/ld-musl-x86_64.so.1)
set(REDIVU_MUSL_LIBC_NAME libc.musl-x86_64.so.1)
set(REDIVU_MUSL_EMULATOR "")
include(${CMAKE_CURRENT_LIST_DIR}/musl/zig_musl_toolchain.cmake)
