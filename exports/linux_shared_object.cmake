# The Linux shared object: the 44 names of the module definition and nothing
# else (hidden visibility plus a version script made from the same list), and
# the C++ runtime linked in so the file only needs the C library.
redivu_exported_names(${REDIVU_MODULE_DEFINITION} names)
set(exported_names "")
foreach(name IN LISTS names)
  string(APPEND exported_names "    ${name};\n")
endforeach()
set(version_script ${CMAKE_CURRENT_BINARY_DIR}/redivu_syst_Kv.map)
file(WRITE ${version_script} "{\n  global:\n${exported_names}  local: *;\n};\n")

redivu_library_flags(redivu_syst_Kv)
target_link_options(redivu_syst_Kv PRIVATE
  -Wl,--version-script=${version_script} -Wl,--no-undefined -Wl,-z,relro,-z,now
  -Wl,-Bsymbolic-functions  # calls from one export to another stay inside the library
  -static-libgcc -static-libstdc++)
