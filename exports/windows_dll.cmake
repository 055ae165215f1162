# The Windows DLL: exports from the module definition only, no C runtime
# start-up (the entry point does nothing), runtime libraries linked in so the
# only imports are system DLLs, ASLR and DEP on.
target_sources(redivu_syst_Kv PRIVATE entry_windows.cpp ${REDIVU_MODULE_DEFINITION})

# Version resource from the project version (adds no import).
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/version.rc @ONLY)
target_sources(redivu_syst_Kv PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
redivu_library_flags(redivu_syst_Kv)
target_link_options(redivu_syst_Kv PRIVATE
  -nostartfiles -static -static-libgcc -static-libstdc++ -s
  -Wl,--dynamicbase -Wl,--nxcompat -Wl,--enable-stdcall-fixup
  -Wl,--disable-auto-import -Wl,--disable-runtime-pseudo-reloc)
if(REDIVU_WIN32)
  target_link_options(redivu_syst_Kv PRIVATE -Wl,-e,_DllMain@12)
else()
  target_link_options(redivu_syst_Kv PRIVATE -Wl,-e,DllMain -Wl,--high-entropy-va)
endif()
target_link_libraries(redivu_syst_Kv PRIVATE winmm user32 kernel32)
set_target_properties(redivu_syst_Kv PROPERTIES PREFIX "" IMPORT_PREFIX "lib" IMPORT_SUFFIX ".dll.a")
