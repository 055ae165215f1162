# The warnings every target of the project is compiled with; REDIVU_WERROR
# (on in CI) makes them errors.
option(REDIVU_WERROR "Treat compiler warnings as errors" OFF)

function(redivu_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  # GCC 12 reports -Wrestrict inside libstdc++'s std::string at -O3 where no
  # overlap exists (fixed in GCC 13).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
  endif()
  if(REDIVU_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
