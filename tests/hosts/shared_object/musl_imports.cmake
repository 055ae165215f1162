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
