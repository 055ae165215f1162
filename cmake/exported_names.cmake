# The export names listed in the module definition, in its order, for the
# build rules that derive files from it (version script, caller kit).
function(redivu_exported_names definition out_var)
  file(STRINGS ${definition} definition_lines REGEX "^[ \t]+[a-z]+[ \t]+@[0-9]+")
  set(names "")
  foreach(line IN LISTS definition_lines)
    string(REGEX REPLACE "^[ \t]+([a-z]+).*" "\\1" name "${line}")
    list(APPEND names ${name})
  endforeach()
  set(${out_var} ${names} PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${definition})
endfunction()
