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
set(c_headers "-isystem ${REDIVU_CLANG_RESOURCE_DIR}/include -isystem ${mingw_root}/include")
set(CMAKE_C_FLAGS_INIT "-nostdinc ${c_headers}")
set(cxx_headers ${gcc_folder}/include/c++)
set(CMAKE_CXX_FLAGS_INIT "-nostdinc -isystem ${cxx_headers} -isystem ${cxx_headers}/${REDIVU_TARGET_TRIPLE} \
-isystem ${cxx_headers}/backward ${c_headers}")
set(link_flags "-fuse-ld=lld --ld-path=/usr/lib/llvm-16/bin/ld.lld -B${gcc_folder} -L${gcc_folder} \
-Wno-unused-command-line-argument")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link_flags}")

set(CMAKE_FIND_ROOT_PATH ${mingw_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
