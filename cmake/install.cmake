# What `cmake --install` and the packages put where, relative to the prefix:
#   bin/                        the probe; on Windows the DLL too, beside it
#   lib/                        the shared object (Linux) or the import library and
#                               module definition for callers (Windows); the CMake
#                               package (lib/cmake/redivu_syst_Kv) and pkg-config file
#   include/                    the public header
#   share/redivu_syst_Kv/       the Pascal unit, the Python module, the .NET binding's
#                               sources, the examples,
#                               the user readme and the licence
#   share/man/man1/             the probe's manual page (Linux)
# On Linux lib/ is the multiarch folder, lib/x86_64-linux-gnu and the like.
# Each file belongs to one component, one Debian package each
# (cmake/debian_packages.cmake): library (the shared object or DLL),
# development (what callers build with) and probe; archive_notes (the user
# readme and licence) goes into the archives only.
# Every path written into an installed file is relative, so an installed tree
# can be moved or unpacked anywhere.
include(CMakePackageConfigHelpers)

set(REDIVU_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
set(REDIVU_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/${PROJECT_NAME})
set(REDIVU_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

# The library and its header; callers get them through the exported target.
set_target_properties(redivu_syst_Kv PROPERTIES PUBLIC_HEADER ${PROJECT_SOURCE_DIR}/include/redivu_syst_Kv.h)
if(WIN32)
  # The DLL's own import library has the undecorated names; callers link with
  # REDIVU_CALLER_IMPORT_LIBRARY (decorated on 32-bit Windows), installed below
  # under the same name, so the exported target points at the callers' one.
  set(own_import_library ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library_build_only EXCLUDE_FROM_ALL)
else()
  set(own_import_library "")
endif()
install(TARGETS redivu_syst_Kv EXPORT ${PROJECT_NAME}Targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  ${own_import_library}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  install(FILES ${REDIVU_CALLER_IMPORT_LIBRARY} ${REDIVU_CALLER_DEFINITION} DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT development)
endif()

# The probe, found by its default beside the library (Windows) or in ../lib;
# in the Windows on ARM64 build the one Zig's toolchain made, where it did.
if(TARGET redivu_probe)
  install(TARGETS redivu_probe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT probe)
elseif(REDIVU_ZIG_PROBE)
  install(PROGRAMS ${REDIVU_ZIG_PROBE} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT probe)
endif()
if(TARGET redivu_probe_manual_page)
  install(FILES ${REDIVU_PROBE_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT probe)
endif()

# The bindings and the examples, as sources.
install(FILES ${PROJECT_SOURCE_DIR}/bindings/pascal/redivu_syst_Kv.pas ${PROJECT_SOURCE_DIR}/bindings/pascal/example.pas
        DESTINATION ${REDIVU_INSTALL_DATADIR}/pascal COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/bindings/python/redivu_syst_kv.py ${PROJECT_SOURCE_DIR}/bindings/python/example.py
        DESTINATION ${REDIVU_INSTALL_DATADIR}/python COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/bindings/c/example.c DESTINATION ${REDIVU_INSTALL_DATADIR}/c COMPONENT development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/dotnet/ DESTINATION ${REDIVU_INSTALL_DATADIR}/dotnet
        COMPONENT development FILES_MATCHING PATTERN "*.cs")
install(FILES ${packaging_dir}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${REDIVU_INSTALL_DATADIR}
        COMPONENT archive_notes)

# The CMake package: find_package(redivu_syst_Kv CONFIG) gives
# redivu_syst_Kv::redivu_syst_Kv. The version file also refuses a package of
# the other pointer size (a win32 caller never picks the win64 files).
install(EXPORT ${PROJECT_NAME}Targets NAMESPACE ${PROJECT_NAME}:: DESTINATION ${REDIVU_INSTALL_CMAKEDIR}
        COMPONENT development)
configure_package_config_file(${packaging_dir}/${PROJECT_NAME}Config.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/${PROJECT_NAME}Config.cmake
  INSTALL_DESTINATION ${REDIVU_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/${PROJECT_NAME}ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${PROJECT_NAME}Config.cmake
              ${PROJECT_BINARY_DIR}/packaging/${PROJECT_NAME}ConfigVersion.cmake
        DESTINATION ${REDIVU_INSTALL_CMAKEDIR} COMPONENT development)

# The pkg-config file finds the prefix from its own folder (${pcfiledir}).
file(RELATIVE_PATH PKGCONFIG_TO_PREFIX /prefix/${REDIVU_INSTALL_PKGCONFIGDIR} /prefix)
string(REGEX REPLACE "/$" "" PKGCONFIG_TO_PREFIX "${PKGCONFIG_TO_PREFIX}")
configure_file(${packaging_dir}/${PROJECT_NAME}.pc.in ${PROJECT_BINARY_DIR}/packaging/${PROJECT_NAME}.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${PROJECT_NAME}.pc DESTINATION ${REDIVU_INSTALL_PKGCONFIGDIR}
        COMPONENT development)

# Everything the install rules take, and nothing else: tools/package.sh builds
# this alone (with CMAKE_SKIP_INSTALL_ALL_DEPENDENCY) rather than every target.
add_custom_target(redivu_installed_files DEPENDS redivu_syst_Kv)
if(TARGET redivu_probe)
  add_dependencies(redivu_installed_files redivu_probe)
elseif(TARGET redivu_probe_zig)
  add_dependencies(redivu_installed_files redivu_probe_zig)
endif()
if(WIN32)
  add_dependencies(redivu_installed_files redivu_caller_import_library)
endif()
if(TARGET redivu_probe_manual_page)
  add_dependencies(redivu_installed_files redivu_probe_manual_page)
endif()
