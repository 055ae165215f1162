# Keeps a copy of a built program or library in REDIVU_DIST_DIR, when the
# preset names such a folder. The copy is checked on every build, so it comes
# back when it was deleted and follows the target when that changes.
function(redivu_copy_to_dist target)
  if(NOT REDIVU_DIST_DIR)
    return()
  endif()
  add_custom_target(${target}_in_dist ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${REDIVU_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${REDIVU_DIST_DIR}/
    DEPENDS ${target}
    VERBATIM)
endfunction()
