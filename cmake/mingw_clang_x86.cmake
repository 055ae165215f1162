# The x86 and x64 Windows builds: clang 14 compiles, lld 16 links, over the
# runtime of Debian's mingw-w64 g++ 12 for the same target. Set
# REDIVU_TARGET_TRIPLE first.
set(gcc_folder /usr/lib/gcc/${REDIVU_TARGET_TRIPLE}/12-posix)
set(mingw_root /usr/${REDIVU_TARGET_TRIPLE})
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${REDIVU_TARGET_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${REDIVU_TARGET_TRIPLE})
set(CMAKE_RC_COMPILER ${REDIVU_TARGET_TRIPLE}-windres)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
set(CMAKE_NM ${REDIVU_TARGET_TRIPLE}-nm)
set(CMAKE_OBJDUMP ${REDIVU_TARGET_TRIPLE}-objdump)
set(CMAKE_DLLTOOL ${REDIVU_TARGET_TRIPLE}-dlltool)

execute_process(COMMAND ${CMAKE_C_COMPILER} -print-resource-dir OUTPUT_VARIABLE REDIVU_CLANG_RESOURCE_DIR
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# Headers, in the order the compiler searches them: libstdc++'s, clang's own,
# the mingw-w64 C and Windows headers. -nostdinc keeps out the build
# machine's /usr/include (glibc headers), which clang's mingw driver would add.
# The link: lld, and g++'s folder for its start files (crtbegin.o, crtend.o),
# libgcc and libstdc++. These are compile flags, which reach every link line
# too, so that a project setting its own linker flags (CMAKE_EXE_LINKER_FLAGS)
# still links the same way; the compiler ignores the link options.
# The header values GNU ld gave every file, kept: console subsystem, Windows
# NT 4.0 (x86) and XP x64 (5.2) as the oldest system and subsystem, 2 MiB of
# stack reserved, no Terminal Server mark.
if(REDIVU_TARGET_TRIPLE MATCHES "^i686")
  set(subsystem_version 4 0)
else()
  set(subsystem_version 5 2)
endif()
list(GET subsystem_version 0 major)
list(GET subsystem_version 1 minor)
set(link_options "-fuse-ld=lld --ld-path=/usr/lib/llvm-16/bin/ld.lld -B${gcc_folder} -L${gcc_folder} \
-Wl,--subsystem=console,--major-os-version=4,--minor-os-version=0 \
-Wl,--major-subsystem-version=${major},--minor-subsystem-version=${minor} \
-Wl,--stack=2097152,--disable-tsaware -Wno-unused-command-line-argument")
set(c_headers "-isystem ${REDIVU_CLANG_RESOURCE_DIR}/include -isystem ${mingw_root}/include")
set(CMAKE_C_FLAGS_INIT "-nostdinc ${c_headers} ${link_options}")
set(cxx_headers ${gcc_folder}/include/c++)
set(CMAKE_CXX_FLAGS_INIT "-nostdinc -isystem ${cxx_headers} -isystem ${cxx_headers}/${REDIVU_TARGET_TRIPLE} \
-isystem ${cxx_headers}/backward ${c_headers} ${link_options}")
# The posix threads flavour of libstdc++ calls winpthreads, which g++-posix
# links into every program and clang does not: the Windows libraries CMake
# gives every mingw link, and winpthreads (static: a file that calls none of
# it, the DLL among them, takes nothing from it).
set(windows_libraries "-lkernel32 -luser32 -lgdi32 -lwinspool -lshell32 -lole32 -loleaut32 -luuid -lcomdlg32 -ladvapi32")
set(CMAKE_C_STANDARD_LIBRARIES "${windows_libraries}" CACHE STRING "Libraries linked into every C program and library")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lpthread ${windows_libraries}" CACHE STRING
    "Libraries linked into every C++ program and library")

set(CMAKE_FIND_ROOT_PATH ${mingw_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
