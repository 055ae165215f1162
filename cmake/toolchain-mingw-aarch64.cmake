# Cross build for Windows on ARM64 with Debian's clang 14 and lld 16.
#
# Debian has no C or C++ runtime for aarch64 mingw, so the DLL is linked
# freestanding (exports/windows/arm64): no start-up files, no default
# libraries, import libraries for the system DLLs made by llvm-dlltool.
# clang 14 is Debian 12's default clang, already installed for the fuzz
# preset; it compiles the library's sources for this target without a warning
# and inlines everything the library needs (64 x 64 multiply, the ring's
# exclusive load/store claim, no frame large enough for a stack probe).
# The linker is lld 16: lld 14 writes the export directory with ordinal base 0
# and an empty address slot before ordinal 1 (45 addresses for 44 exports);
# lld 16 writes base 1 and 44 addresses, as the x86 DLLs have. COFF objects
# are the same for both, so clang 14 stays the compiler.
#
# Headers, in the order the compiler searches them:
#   1. the C++ library headers of Debian's x86_64 mingw g++ (libstdc++ 12).
#      The library uses only header-only parts of it (<atomic>, <array>,
#      <bit>, <string_view>, and the templates of the header-only number
#      reader): templates over compiler builtins, which clang expands for this
#      target. Their configuration describes the same operating system, C
#      library (mingw-w64 10) and LLP64 data model as this target; the only
#      x86_64 lines in it concern the C++ ABI's exception and thread support,
#      which a -fno-exceptions library without threads never reaches. The link
#      has no runtime library at all, so any reference into one fails the
#      link instead of slipping into the DLL.
#   2. clang's own headers (stddef.h, stdint.h's builtins, arm_acle.h).
#   3. the mingw-w64 C and Windows headers, which are the same for every
#      processor (/usr/share/mingw-w64/include, from mingw-w64-common).
# -nostdinc keeps out what clang's mingw driver adds by default, among it the
# build machine's /usr/include (glibc headers).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(REDIVU_TARGET_TRIPLE aarch64-w64-mingw32)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${REDIVU_TARGET_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${REDIVU_TARGET_TRIPLE})
set(CMAKE_RC_COMPILER llvm-windres-14)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
set(CMAKE_NM llvm-nm-14)
set(CMAKE_OBJDUMP llvm-objdump-14)
set(CMAKE_DLLTOOL llvm-dlltool-14)
# Without a C runtime no test program links: the compiler checks build a static library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(REDIVU_LIBSTDCXX_HEADERS /usr/lib/gcc/x86_64-w64-mingw32/12-posix/include/c++)
set(REDIVU_MINGW_HEADERS /usr/share/mingw-w64/include)
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-resource-dir OUTPUT_VARIABLE REDIVU_CLANG_RESOURCE_DIR
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(c_headers "-isystem ${REDIVU_CLANG_RESOURCE_DIR}/include -isystem ${REDIVU_MINGW_HEADERS}")
set(CMAKE_C_FLAGS_INIT "-nostdinc ${c_headers}")
set(CMAKE_CXX_FLAGS_INIT "-nostdinc -isystem ${REDIVU_LIBSTDCXX_HEADERS} \
-isystem ${REDIVU_LIBSTDCXX_HEADERS}/x86_64-w64-mingw32 -isystem ${REDIVU_LIBSTDCXX_HEADERS}/backward ${c_headers}")
# The resource compiler preprocesses with clang: the same target and header rule.
set(CMAKE_RC_FLAGS_INIT "--target=${REDIVU_TARGET_TRIPLE} --preprocessor-arg=-nostdinc \
--include-dir=${REDIVU_MINGW_HEADERS}")
# The link: lld, no start-up files, no default libraries, not even the
# Windows ones CMake adds for mingw (the DLL names its imports itself). The
# compile flags above reach the link line too, where -nostdinc means nothing.
set(link_flags "-fuse-ld=lld --ld-path=/usr/lib/llvm-16/bin/ld.lld -nostdlib -Wno-unused-command-line-argument")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "Libraries linked into every C program and library")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "Libraries linked into every C++ program and library")

set(CMAKE_FIND_ROOT_PATH /nonexistent)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
