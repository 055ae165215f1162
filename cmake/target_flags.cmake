# Compiler and linker settings shared by the library's own code.

if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(REDIVU_WIN32 ON)
endif()
# Windows on ARM64 (cmake/toolchain-mingw-aarch64.cmake): no C or C++ runtime
# for this target here, so the DLL and the callers' files are all it builds.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND CMAKE_SYSTEM_PROCESSOR STREQUAL "ARM64")
  set(REDIVU_WIN_ARM64 ON)
endif()

# Warnings and the floating-point model of every object the library is made of.
function(redivu_library_flags target)
  redivu_warnings(${target})
  target_compile_options(${target} PRIVATE -Wconversion -fno-exceptions -fno-rtti)
  # Build-tree folders only: the installed library names its own include folder.
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                             $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
  if(REDIVU_WIN32)
    # All arithmetic in SSE2 doubles: results must not depend on the x87
    # precision or rounding the host runs with. Hosts built by other compilers
    # only keep the stack 4-byte aligned.
    target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse -mincoming-stack-boundary=2 -mpreferred-stack-boundary=2)
  endif()
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    # The ring's atomic claim inline (an exclusive load/store pair, any ARMv8):
    # no call into libgcc, no processor probe run when the library loads.
    target_compile_options(${target} PRIVATE -mno-outline-atomics)
  endif()
  if(NOT WIN32)
    target_compile_options(${target} PRIVATE -fPIC -fvisibility=hidden -fvisibility-inlines-hidden)
  endif()
  if(NOT WIN32 AND NOT APPLE)
    # Calls between the exports bind inside the library: no host may interpose
    # them (Mach-O's two-level namespace binds them so already).
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  endif()
endfunction()
