# Every musl link takes two files before Zig's own (musl_link_inputs.py says
# why): musl's C library under its Alpine name, REDIVU_MUSL_LIBC_NAME, and
# Zig's compiler runtime without its fixed stack protector guard, so that the
# guard and the failure routine are musl's in every file. Made once, when the
# build folder is configured, from Zig's link for this target.
set(redivu_musl_link_folder ${CMAKE_BINARY_DIR}/musl_link)
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/zig_cache_lock.py
          ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/musl_link_inputs.py
          ${redivu_musl_link_folder} ${REDIVU_MUSL_LIBC_NAME}
          -- ${redivu_zig} cc ${redivu_zig_target} -O3
  RESULT_VARIABLE redivu_musl_link_result)
if(NOT redivu_musl_link_result EQUAL 0)
  message(FATAL_ERROR "The musl link inputs could not be made (cmake/musl/musl_link_inputs.py)")
endif()
set(redivu_musl_link_inputs
  "${redivu_musl_link_folder}/${REDIVU_MUSL_LIBC_NAME} ${redivu_musl_link_folder}/libcompiler_rt_musl.a")
set(CMAKE_C_STANDARD_LIBRARIES "${redivu_musl_link_inputs}")
set(CMAKE_CXX_STANDARD_LIBRARIES "${redivu_musl_link_inputs}")
