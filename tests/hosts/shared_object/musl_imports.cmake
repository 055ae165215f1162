# Linux with musl: the library and the probe need musl's libc.so alone
# (check_musl_imports.sh), read against Debian's musl of the same processor,
# which the suites run on; and the check itself on a file that breaks its rules.
set(musl_libc ${REDIVU_CROSS_LOADER})
get_filename_component(musl_libc ${musl_libc} REALPATH)
add_test(NAME shared_object_musl_imports
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_musl_imports.sh $<TARGET_FILE:redivu_syst_Kv> ${musl_libc} ${REDIVU_MUSL_LIBC_NAME})
add_test(NAME shared_object_probe_musl_imports
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_musl_imports.sh $<TARGET_FILE:redivu_probe> ${musl_libc} ${REDIVU_MUSL_LIBC_NAME})
add_library(redivu_newer_musl_library SHARED newer_musl_library.c)
redivu_warnings(redivu_newer_musl_library)
add_test(NAME shared_object_musl_imports_rejects_newer_and_fortified
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_musl_imports.sh $<TARGET_FILE:redivu_newer_musl_library> ${musl_libc} ${REDIVU_MUSL_LIBC_NAME})
set_tests_properties(shared_object_musl_imports_rejects_newer_and_fortified PROPERTIES
  PASS_REGULAR_EXPRESSION "FAULT: __read_chk is a fortified call musl does not have\n.*FAULT: statx is not in ")

# The glibc library of the same processor (its preset's tree, when built) on
# this musl: refused by musl's loader, for these reasons alone, in the order
# the loader meets them, and by the probe as a file for glibc
# (check_glibc_file_on_musl.sh). The glibc files of ARM also name glibc's
# loader, which holds the stack protector's guard there.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(glibc_preset linux)
  set(probe_processor x86_64)
  set(glibc_refusals symbol:__memmove_chk)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(glibc_preset linux-aarch64)
  set(probe_processor aarch64)
  set(glibc_refusals library:ld-linux-aarch64.so.1 symbol:__memmove_chk)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "armv7l")
  set(glibc_preset linux-armhf)
  set(probe_processor armhf)
  set(glibc_refusals library:ld-linux-armhf.so.3 symbol:__memmove_chk)
else()
  message(FATAL_ERROR "No glibc preset known for ${CMAKE_SYSTEM_PROCESSOR} (tests/hosts/shared_object/musl_imports.cmake)")
endif()
add_test(NAME shared_object_glibc_library_refused_by_musl
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_glibc_file_on_musl.sh
          ${PROJECT_SOURCE_DIR}/build/${glibc_preset}/exports/libredivu_syst_Kv.so.${PROJECT_VERSION}
          $<TARGET_FILE:redivu_probe> ${REDIVU_MUSL_LOADER} ${probe_processor} ${glibc_refusals} -- ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(shared_object_glibc_library_refused_by_musl PROPERTIES SKIP_RETURN_CODE 77)

# aarch64 and 32-bit ARM: the stack protector's guard is a variable, which the
# library imports from musl; read through the loaded library, it is musl's,
# random on every start, and not Zig's fixed one (check_library_stack_guard.sh).
# On x86_64 the guard is in the thread block, which musl fills itself.
if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  add_executable(redivu_library_stack_guard library_stack_guard.c)
  redivu_warnings(redivu_library_stack_guard)
  target_link_libraries(redivu_library_stack_guard PRIVATE ${CMAKE_DL_LIBS})
  add_test(NAME shared_object_library_stack_guard_is_musls
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_library_stack_guard.sh $<TARGET_FILE:redivu_syst_Kv>
            ${redivu_musl_link_folder}/libcompiler_rt_musl.a
            -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:redivu_library_stack_guard>)
endif()
