# The packages of this build, made by CPack from the install rules
# (cmake/install.cmake): a zip for each Windows target; a tar.gz and a Debian
# packages for each Linux target (cmake/debian_packages.cmake). Names carry the
# version and the platform:
#   redivu_syst_Kv-1.1.0-win32.zip, redivu_syst_Kv-1.1.0-linux-x86_64.tar.gz,
#   redivu_syst_Kv-1.1.0-macos.tar.gz (the universal macOS files),
#   redivu_syst_Kv-1.1.0-linux-musl-x86_64.tar.gz (musl: no Debian package),
#   libredivu-syst-kv1_1.1.0_amd64.deb, libredivu-syst-kv-dev_1.1.0_amd64.deb,
#   redivu-probe_1.1.0_amd64.deb
# A new Linux target (another preset with its toolchain) gets both Linux
# packages named after its processor, with no change here as long as its
# Debian architecture is in the table below.
# Run `tools/package.sh` to make every package; `cpack --config
# build/<preset>/CPackConfig.cmake` makes those of one preset.

# CMAKE_SYSTEM_PROCESSOR -> Debian architecture.
set(debian_architectures x86_64=amd64 AMD64=amd64 aarch64=arm64 arm64=arm64 armv7l=armhf armv7=armhf arm=armhf
    armhf=armhf i686=i386 i386=i386 riscv64=riscv64)
set(debian_architecture "")
foreach(pair IN LISTS debian_architectures)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 processor)
  if(processor STREQUAL CMAKE_SYSTEM_PROCESSOR)
    list(GET pair 1 debian_architecture)
  endif()
endforeach()

if(WIN32)
  if(REDIVU_WIN_ARM64)
    set(default_platform win-arm64)
  elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(default_platform win32)
  else()
    set(default_platform win64)
  endif()
  set(generators ZIP)
elseif(APPLE)
  # One universal tar.gz for both processors of the Mac.
  set(default_platform macos)
  set(generators TGZ)
else()
  # 32-bit ARM processors go by several names; the hard-float ABI is "armhf".
  # Linux with musl: a tar.gz only (Debian's packages are glibc's).
  if(REDIVU_MUSL AND debian_architecture STREQUAL "armhf")
    set(default_platform linux-musl-armhf)
  elseif(REDIVU_MUSL)
    set(default_platform linux-musl-${CMAKE_SYSTEM_PROCESSOR})
  elseif(debian_architecture STREQUAL "armhf")
    set(default_platform linux-armhf)
  else()
    set(default_platform linux-${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(generators TGZ DEB)
  if(REDIVU_MUSL)
    list(REMOVE_ITEM generators DEB)
  elseif(NOT debian_architecture)
    message(WARNING "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}: no Debian package")
    list(REMOVE_ITEM generators DEB)
  endif()
endif()
set(REDIVU_PACKAGE_PLATFORM ${default_platform} CACHE STRING "Platform part of the package file names")

set(CPACK_GENERATOR ${generators})
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the redivu_syst_Kv authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${REDIVU_PACKAGE_PLATFORM})
set(CPACK_SOURCE_GENERATOR "")

# Same bytes from any build of the same commit: every staged file gets the
# time of SOURCE_DATE_EPOCH before it is archived (tools/package.sh sets it
# from the commit), and the gzip headers carry it too.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/fixed_file_times.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/sorted_archives.cmake)
set(CPACK_THREADS 1)

if("DEB" IN_LIST generators)
  include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)
endif()

include(CPack)
