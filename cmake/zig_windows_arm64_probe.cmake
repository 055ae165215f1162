# redivu-probe.exe for Windows on ARM64, included by tools/probe/CMakeLists.txt
# in the win-arm64 preset. Debian has no C or C++ runtime for aarch64 mingw
# (cmake/toolchain-mingw-aarch64.cmake); Zig's toolchain (PyPI's ziglang in
# .venv/, tools/setup-python.sh) carries mingw-w64's C runtime for this target
# and builds its libc++ and libc++abi, which it links into the program. One
# command compiles and links the probe's sources (probe_core_sources with the
# panel's page built in, main.cpp and the Windows system file) with the same
# headers as the other targets' probe; the program imports Windows' own DLLs
# only (kernel32, shell32, the panel's sockets and random source, and the
# Universal C Runtime's api-ms-win-crt-* sets, part of every Windows 10 and
# later). Where Zig is missing the preset builds no probe, as before, and says so.
# Sets REDIVU_ZIG_PROBE (the program's path) in the caller's scope.
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/zig-ready.sh RESULT_VARIABLE zig_missing
                OUTPUT_VARIABLE zig_missing_reason OUTPUT_STRIP_TRAILING_WHITESPACE)
if(zig_missing)
  message(STATUS "${zig_missing_reason}; no redivu-probe.exe for Windows on ARM64")
  return()
endif()

set(zig ${PROJECT_SOURCE_DIR}/.venv/bin/python -m ziglang)
set(probe ${CMAKE_CURRENT_BINARY_DIR}/redivu-probe.exe)
set(sources ${probe_core_sources} system/os_windows.cpp main.cpp)
list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
# The stack protector with the guard, failure and load configuration of the
# other Windows files (README, "Hardening").
list(APPEND sources ${PROJECT_SOURCE_DIR}/exports/windows/stack_cookie.cpp)
set(definitions ${panel_definitions} ${panel_windows_definitions})
list(TRANSFORM definitions PREPEND -D)
set(libraries ${panel_windows_libraries})
list(TRANSFORM libraries PREPEND -l)
file(GLOB_RECURSE probe_headers_here ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
set(warnings -Wall -Wextra -Wshadow)
if(REDIVU_WERROR)
  list(APPEND warnings -Werror)
endif()
add_custom_command(OUTPUT ${probe}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/zig_cache_lock.py ${zig} c++ -target aarch64-windows-gnu -std=c++20 -O2 -g0 -s ${warnings} -fstack-protector-strong
          -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build
          -I${PROJECT_SOURCE_DIR} -I${PROJECT_SOURCE_DIR}/include -I${REDIVU_GENERATED_DIR}
          -isystem ${probe_headers} -DREDIVU_INSTALLED_LIBRARY_FOLDER=\".\"
          ${definitions} ${sources} -lshell32 ${libraries} -o ${probe}
  DEPENDS ${sources} ${probe_headers_here} ${PROJECT_SOURCE_DIR}/include/redivu_syst_Kv.h
          ${REDIVU_GENERATED_DIR}/exports/export_list.h
  COMMENT "redivu-probe.exe for Windows on ARM64, with Zig's C++ runtime"
  VERBATIM)
add_custom_target(redivu_probe_zig ALL DEPENDS ${probe})
set(REDIVU_ZIG_PROBE ${probe} PARENT_SCOPE)

if(REDIVU_DIST_DIR)
  add_custom_target(redivu_probe_in_dist ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${REDIVU_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${probe} ${REDIVU_DIST_DIR}/
    DEPENDS redivu_probe_zig
    VERBATIM)
endif()
