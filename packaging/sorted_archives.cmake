# CPack runs this after making the packages. CPack's tar.gz and zip list the
# staged files in the order the file system returns them, which on a file
# system with hashed directories differs from one machine to another. Each
# such archive is written again by CMake's own archiver from the same staged
# files, in sorted order, with the time SOURCE_DATE_EPOCH names. The Debian
# package is already sorted.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    set(create czf)
    set(format gnutar)
  elseif(package MATCHES "\\.zip$")
    set(create cf)
    set(format zip)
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
  set(mtime "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP date "%Y-%m-%d %H:%M:%S" UTC)
    set(mtime "--mtime=${date} UTC")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar ${create} ${package}.sorted --format=${format} ${mtime}
            --files-from=${CPACK_TOPLEVEL_DIRECTORY}/sorted_archive.txt
    WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME ${package}.sorted ${package})
  file(REMOVE_RECURSE ${unpacked})
endforeach()
