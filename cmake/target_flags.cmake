# Compiler and linker settings shared by the library's own code.

if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(REDIVU_WIN32 ON)
endif()
# Windows on ARM64 (cmake/toolchain-mingw-aarch64.cmake): no C or C++ runtime
# for this target here, so the DLL and the callers' files are all it builds.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND CMAKE_SYSTEM_PROCESSOR STREQUAL "ARM64")
  set(REDIVU_WIN_ARM64 ON)
endif()

# The protections the compiler gives every object of a shipped file (the
# library's and the probe's): docs/hardening.md says what each file
# has, tests/files/hardening reads the files and holds them to it.
#   - a stack protector on every function with an array or an address-taken
#     local (the Caps Lock read lists a folder into a 4 KiB buffer on the
#     stack; the probe parses its command line and files);
#   - ELF: fortified C library calls where a size is known only at run time,
#     probes of every page a large frame spans (stack clash), and the
#     control-flow marks of the processor: IBT and shadow stack on x86-64,
#     BTI and return-address signing on aarch64 (armhf has neither).
# On Windows the stack protector's guard and failure are the library's own
# (exports/windows/stack_cookie.cpp): no runtime DLL, no new import.
function(redivu_hardening_flags target)
  target_compile_options(${target} PRIVATE -fstack-protector-strong)
  if(WIN32)
    # Control Flow Guard's checks before every indirect call (clang; lld
    # writes the function table, redivu_windows_hardening).
    target_compile_options(${target} PRIVATE -Xclang -cfguard)
  endif()
  # Windows and macOS: the stack protector is what their checkers look for
  # (docs/hardening.md).
  if(WIN32 OR APPLE)
    return()
  endif()
  # Clang (Zig's, the musl files) has no stack clash probes for 32-bit ARM.
  if(NOT (REDIVU_MUSL AND CMAKE_SYSTEM_PROCESSOR MATCHES "^arm"))
    target_compile_options(${target} PRIVATE -fstack-clash-protection)
  endif()
  # Sanitizers replace the C library's functions with their own checked ones;
  # musl has no fortified functions and its headers ask for none.
  if(NOT REDIVU_SANITIZED AND NOT REDIVU_MUSL)
    target_compile_options(${target} PRIVATE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3)
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    target_compile_options(${target} PRIVATE -fcf-protection=full)
  elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64" AND REDIVU_MUSL)
    # Clang (Zig's, the musl files) probes every 4 KiB page on aarch64 by itself.
    target_compile_options(${target} PRIVATE -mbranch-protection=standard)
  elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    # A probe for every 4 KiB page a frame spans, as on the other processors
    # (GCC otherwise assumes a 64 KiB guard here and probes no frame below it).
    target_compile_options(${target} PRIVATE -mbranch-protection=standard
                           --param=stack-clash-protection-guard-size=12)
  endif()
endfunction()

# The link of a Linux shared object that keeps the objects' control-flow
# marks: the linker writes a mark only when every object carries it, and
# glibc's start files (crti.o, crtn.o; on aarch64 GCC's crtbeginS.o and
# crtendS.o too) carry none. The library has no
# static constructor or destructor and runs nothing when it loads, so it needs
# no start file; a link that meets an object without the marks fails.
# Zig's linker driver (the musl files) takes no cet-report: there the
# hardening suite reads the marks from the file.
function(redivu_marked_shared_object_link target)
  target_link_options(${target} PRIVATE -nostartfiles)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64" AND NOT REDIVU_MUSL)
    target_link_options(${target} PRIVATE LINKER:-z,cet-report=error)
  endif()
endfunction()

# Warnings and the floating-point model of every object the library is made of.
function(redivu_library_flags target)
  redivu_warnings(${target})
  redivu_hardening_flags(${target})
  target_compile_options(${target} PRIVATE -Wconversion -fno-exceptions -fno-rtti)
  # Build-tree folders only: the installed library names its own include folder.
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                             $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
  if(REDIVU_WIN32)
    # All arithmetic in SSE2 doubles: results must not depend on the x87
    # precision or rounding the host runs with. Hosts built by other compilers
    # only keep the stack 4-byte aligned.
    target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse -mstack-alignment=4)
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

# What the linker gives a shipped Windows file (the DLL, the probe), beside
# the stack cookie of exports/windows/stack_cookie.cpp (redivu_stack_cookie,
# which the caller links). Every Windows file is linked by lld, which points
# the load configuration directory at the structure stack_cookie.cpp defines
# and keeps resources and imports in read-only sections:
#   - Control Flow Guard's function table (the compile half is in
#     redivu_hardening_flags);
#   - 32-bit: NO_SEH, the file declares it has no structured exception
#     handler (neither the DLL nor the probe registers one: tests/files/hardening),
#     and the load configuration directory's size Windows XP requires, set
#     after the link (cmake/x86_load_config_directory.py);
#   - x64: the mark of compatibility with the shadow stack (CET), an extended
#     DLL characteristics entry in the debug directory.
# Called in the folder that makes the target: the step after the link is
# the target's own.
find_package(Python3 COMPONENTS Interpreter)
function(redivu_windows_hardening target)
  # The library has no setjmp: no long jump targets to list.
  target_link_options(${target} PRIVATE LINKER:--guard-cf LINKER:--no-guard-longjmp)
  if(REDIVU_WIN32)
    target_link_options(${target} PRIVATE LINKER:--no-seh)
    set(directory_script ${PROJECT_SOURCE_DIR}/cmake/x86_load_config_directory.py)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND Python3::Interpreter ${directory_script} $<TARGET_FILE:${target}>
      VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${directory_script})
  elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    target_link_options(${target} PRIVATE LINKER:--Xlink=-cetcompat)
  endif()
endfunction()
