# The Linux shared object: the 44 names of the module definition and nothing
# else (hidden visibility plus a version script made from the same list), and
# the C++ runtime linked in so the file only needs the C library.
file(STRINGS ${REDIVU_MODULE_DEFINITION} definition_lines REGEX "^[ \t]+[a-z]+[ \t]+@[0-9]+")
set(exported_names "")
foreach(line IN LISTS definition_lines)
  string(REGEX REPLACE "^[ \t]+([a-z]+).*" "\\1" name "${line}")
  string(APPEND exported_names "    ${name};\n")
endforeach()
set(version_script ${CMAKE_CURRENT_BINARY_DIR}/redivu_syst_Kv.map)
file(WRITE ${version_script} "{\n  global:\n${exported_names}  local: *;\n};\n")

redivu_library_flags(redivu_syst_Kv)
target_link_options(redivu_syst_Kv PRIVATE
  -Wl,--version-script=${version_script} -Wl,--no-undefined -Wl,-z,relro,-z,now
  -Wl,-Bsymbolic-functions  # calls from one export to another stay inside the library
  -static-libgcc -static-libstdc++)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${REDIVU_MODULE_DEFINITION})
