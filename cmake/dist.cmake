# Keeps a copy of a built program or library in REDIVU_DIST_DIR, when the
# preset names such a folder. The copy is checked on every build, so it comes
# back when it was deleted and follows the target when that changes.
function(redivu_copy_to_dist target)
  if(NOT REDIVU_DIST_DIR)
    return()
  endif()
  set(links "")
  get_target_property(soversion ${target} SOVERSION)
  if(soversion)
    # A versioned shared object keeps its SONAME link and its plain name
    # beside it, as in the build tree and an installed tree.
    set(file_name $<TARGET_FILE_NAME:${target}>)
    set(links
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${file_name} ${REDIVU_DIST_DIR}/$<TARGET_SONAME_FILE_NAME:${target}>
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${file_name} ${REDIVU_DIST_DIR}/$<TARGET_LINKER_FILE_NAME:${target}>)
  endif()
  add_custom_target(${target}_in_dist ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${REDIVU_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${REDIVU_DIST_DIR}/
    ${links}
    DEPENDS ${target}
    VERBATIM)
endfunction()
