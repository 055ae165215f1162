# Builds that give the same bytes whatever folder they run in and whenever
# they run: no build path in any object, no time stamp in any Windows file.

# Paths the compiler writes (assertions, debug information, __FILE__) name the
# source tree "." and the build tree "build". The build tree comes second: it
# usually lies inside the source tree, and the later mapping wins.
# C and C++ only: the resource compiler takes no such option.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")

# The PE linker stamps the link time into the file header and the export
# directory unless told not to; the checksum then follows the contents.
if(WIN32)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
