# GoogleTest built from Debian's sources (package googletest) with the
# compiler of the current preset, for targets whose programs cannot use the
# machine's own libgtest. Gives GTest::gtest and GTest::gtest_main.
set(REDIVU_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources, built with the cross compiler")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${REDIVU_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Its own warnings under this compiler (GCC 12's false -Wrestrict) are not ours to fix.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
