# CPack runs this after making the packages. CPack's tar.gz and zip list the
# staged files in the order the file system returns them, which on a file
# system with hashed directories differs from one machine to another, and its
# zip entries carry each file's access and inode change times. Each such
# archive is written again from the same staged files, in sorted order, with
# the time SOURCE_DATE_EPOCH names and nothing else that varies: the tar.gz by
# CMake's own archiver (GNU tar format, which keeps the modification time
# only), the zip by Info-ZIP's zip without extra fields (-X) and with its DOS
# times read in UTC. The Debian package is already sorted.
find_program(ZIP_EXECUTABLE zip REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    set(kind tar.gz)
  elseif(package MATCHES "\\.zip$")
    set(kind zip)
  else()
    continue()
  endif()
  set(unpacked ${CPACK_TOPLEVEL_DIRECTORY}/sorted_archive)
  file(REMOVE_RECURSE ${unpacked})
  file(MAKE_DIRECTORY ${unpacked})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package} WORKING_DIRECTORY ${unpacked}
                  COMMAND_ERROR_IS_FATAL ANY)
  # Files and links only: naming a folder would add its contents a second time.
  file(GLOB_RECURSE entries RELATIVE ${unpacked} ${unpacked}/*)
  list(SORT entries)
  list(JOIN entries "\n" listing)
  file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/sorted_archive.txt "${listing}\n")
  file(REMOVE ${package}.sorted)
  if(kind STREQUAL "zip")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP_EXECUTABLE} -X -D -q ${package}.sorted -@
      INPUT_FILE ${CPACK_TOPLEVEL_DIRECTORY}/sorted_archive.txt
      WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  else()
    set(mtime "")
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
      string(TIMESTAMP date "%Y-%m-%d %H:%M:%S" UTC)
      set(mtime "--mtime=${date} UTC")
    endif()
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E tar czf ${package}.sorted --format=gnutar ${mtime}
              --files-from=${CPACK_TOPLEVEL_DIRECTORY}/sorted_archive.txt
      WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(RENAME ${package}.sorted ${package})
  file(REMOVE_RECURSE ${unpacked})
endforeach()
