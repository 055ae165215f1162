# Writes the callers' module definition for 32-bit Windows, in which every
# stdcall export carries the decoration the header gives it (stdead@4), and
# builds the import library from it. Run with cmake -P; inputs:
#   NM, DLLTOOL          the mingw tools
#   OBJECT               an object compiled against the header that refers to every export
#   LIBRARY_DEFINITION   the library's own .def (names and ordinals)
#   CALLER_DEFINITION    the .def to write
#   IMPORT_LIBRARY       the import library to write
execute_process(COMMAND ${NM} --undefined-only ${OBJECT} OUTPUT_VARIABLE references COMMAND_ERROR_IS_FATAL ANY)

file(STRINGS ${LIBRARY_DEFINITION} definition_lines REGEX "^[ \t]+[a-z]+[ \t]+@[0-9]+")
set(exports "")
foreach(line IN LISTS definition_lines)
  string(REGEX REPLACE "^[ \t]+([a-z]+)[ \t]+@([0-9]+).*" "\\1;\\2" entry "${line}")
  list(GET entry 0 name)
  list(GET entry 1 ordinal)
  if(references MATCHES "[ \t]U _${name}(@[0-9]+)?\n")
    set(decorated "${name}${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "${OBJECT} does not refer to ${name}: is it declared in the header?")
  endif()
  string(APPEND exports "    ${decorated} @${ordinal}\n")
endforeach()

file(WRITE ${CALLER_DEFINITION}
  "; Exports of redivu_syst_Kv for 32-bit callers: stdcall names carry the\n"
  "; decoration the header gives them and bind to the undecorated export.\n"
  "; MSVC: lib /def:redivu_syst_Kv.def /machine:x86 /out:redivu_syst_Kv.lib\n"
  "LIBRARY redivu_syst_Kv.dll\nEXPORTS\n${exports}")
# dlltool names the archive's members after its temporary files and its
# internal symbols after the output path: run in the output folder with a bare
# file name and a fixed prefix, no build folder reaches the library.
get_filename_component(import_library_folder ${IMPORT_LIBRARY} DIRECTORY)
get_filename_component(import_library_name ${IMPORT_LIBRARY} NAME)
execute_process(COMMAND ${DLLTOOL} --kill-at --input-def ${CALLER_DEFINITION} --dllname redivu_syst_Kv.dll
                        --output-lib ${import_library_name} --temp-prefix redivu_syst_Kv --deterministic-libraries
                WORKING_DIRECTORY ${import_library_folder}
                COMMAND_ERROR_IS_FATAL ANY)
