# The Debian packages of a Linux build, split as Debian splits a library, one
# package per group of install components (cmake/install.cmake):
#   libredivu-syst-kv1     group runtime: the shared object (the package named
#                          after its SONAME), its shlibs file and the ldconfig
#                          trigger
#   libredivu-syst-kv-dev  group dev: the header, the .so link, the CMake package,
#                          the pkg-config file, the bindings and examples
#   redivu-probe           group tool: the probe and its manual page
# Each holds /usr/share/doc/<package>/copyright (DEP-5, made from LICENSE) and
# changelog.gz. Files are stripped; no debug symbols are shipped.
# tests/files/packaging/debian.sh runs lintian on each: no error, no warning.
# Included by cmake/packaging.cmake on Linux, before include(CPack).

set(REDIVU_PACKAGE_MAINTAINER "the redivu_syst_Kv authors <maintainers@redivu-syst-kv.example>"
    CACHE STRING "Maintainer field of the Debian packages and their changelog")
set(debian_templates ${PROJECT_SOURCE_DIR}/packaging/debian)
set(debian_files ${PROJECT_BINARY_DIR}/packaging/debian)

# Names: lowercase, "_" as "-"; the runtime package carries the SONAME's version.
string(TOLOWER "${PROJECT_NAME}" debian_source)
string(REPLACE "_" "-" debian_source "${debian_source}")
set(library_name lib${PROJECT_NAME})
set(runtime_package lib${debian_source}${PROJECT_VERSION_MAJOR})
set(dev_package lib${debian_source}-dev)
set(tool_package redivu-probe)

set(CPACK_DEB_COMPONENT_INSTALL ON)
# Each package's description starts with its own synopsis. CPack puts the
# package summary before every description unless the summary is CPack's own
# default, so it is left at that (the archives do not use it).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${REDIVU_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Everything but the archives' readme and licence, which the packages carry as
# /usr/share/doc files.
set(CPACK_COMPONENTS_ALL library development probe library_debian development_debian probe_debian)

# The C library every file needs: the version tests/hosts/shared_object checks for
# each (and debian.sh compares with what dpkg-shlibdeps computes). The runtime
# package states it rather than have CPack compute it, since CPack then also
# writes ldconfig calls into maintainer scripts where Debian wants the trigger.
set(libc_depends "libc6 (>= ${REDIVU_OLDEST_GLIBC})")

set(CPACK_COMPONENT_LIBRARY_GROUP runtime)
set(CPACK_COMPONENT_LIBRARY_DEBIAN_GROUP runtime)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${libc_depends}")
configure_file(${debian_templates}/shlibs.in ${debian_files}/shlibs @ONLY)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${debian_files}/shlibs ${debian_templates}/triggers)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "${PROJECT_DESCRIPTION}
A measurement host loads the library and reaches the apparatus through 44
exported functions: a title, a detail text, analog and binary inputs and
outputs, in standard-call, C-call and all-double forms. Texts are French, in
Windows-1252.
.
This package holds the shared library.")

set(CPACK_COMPONENT_DEVELOPMENT_GROUP dev)
set(CPACK_COMPONENT_DEVELOPMENT_DEBIAN_GROUP dev)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${dev_package})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${runtime_package} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "${PROJECT_DESCRIPTION} (development files)
What programs built against the redivu_syst_Kv driver library need: the C
header, the libredivu_syst_Kv.so link, the CMake package and the pkg-config
file; with the Pascal unit, the Python module and an example in each language
in /usr/share/redivu_syst_Kv.")

set(CPACK_COMPONENT_PROBE_GROUP tool)
set(CPACK_COMPONENT_PROBE_DEBIAN_GROUP tool)
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME ${tool_package})
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
# dpkg-shlibdeps reads only this machine's own architecture: a cross build
# states the C library as the runtime package does.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE host_architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(debian_architecture STREQUAL host_architecture)
  set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${runtime_package} (= ${PROJECT_VERSION})")
else()
  set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${runtime_package} (= ${PROJECT_VERSION}), ${libc_depends}")
endif()
set(CPACK_DEBIAN_TOOL_DESCRIPTION "console view of the redivu_syst_Kv driver library
redivu-probe loads the driver library by path, as a measurement host does,
and shows its title, detail and channels with the current input values;
--watch refreshes them, --set writes an output, --check calls all 44 exports
once, --json prints the same for scripts.")

# The copyright file from LICENSE: its copyright line, then its text as a
# DEP-5 licence paragraph (each line indented, empty lines as " .").
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright_line REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) " "" copyright_holders "${copyright_line}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(FIND "${license}" "${copyright_line}" start)
string(LENGTH "${copyright_line}" length)
math(EXPR start "${start} + ${length}")
string(SUBSTRING "${license}" ${start} -1 license)
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license_text " ${license}")
configure_file(${debian_templates}/copyright.in ${debian_files}/copyright @ONLY)

# The changelog, compressed as Debian ships it (gzip -9n: no name, no time).
configure_file(${debian_templates}/changelog.in ${debian_files}/changelog @ONLY)
add_custom_command(OUTPUT ${debian_files}/changelog.gz
  COMMAND gzip -9nc ${debian_files}/changelog > ${debian_files}/changelog.gz
  DEPENDS ${debian_files}/changelog VERBATIM)
add_custom_target(redivu_debian_changelog ALL DEPENDS ${debian_files}/changelog.gz)
add_dependencies(redivu_installed_files redivu_debian_changelog)

foreach(pair library:${runtime_package} development:${dev_package} probe:${tool_package})
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${debian_files}/copyright ${debian_files}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component}_debian EXCLUDE_FROM_ALL)
endforeach()
