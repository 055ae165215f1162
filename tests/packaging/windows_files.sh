# shellcheck shell=bash
# Sourced: windows_zip_files prints the files every Windows zip holds but the
# probe (which the ARM64 zip has not), relative to its root, sorted.
windows_zip_files() {
  LC_ALL=C sort <<EOF_FILES
bin/redivu_syst_Kv.dll
include/redivu_syst_Kv.h
lib/cmake/redivu_syst_Kv/redivu_syst_KvConfig.cmake
lib/cmake/redivu_syst_Kv/redivu_syst_KvConfigVersion.cmake
lib/cmake/redivu_syst_Kv/redivu_syst_KvTargets-release.cmake
lib/cmake/redivu_syst_Kv/redivu_syst_KvTargets.cmake
lib/libredivu_syst_Kv.dll.a
lib/pkgconfig/redivu_syst_Kv.pc
lib/redivu_syst_Kv.def
share/redivu_syst_Kv/LICENSE
share/redivu_syst_Kv/README.md
share/redivu_syst_Kv/c/example.c
share/redivu_syst_Kv/dotnet/Driver.cs
share/redivu_syst_Kv/dotnet/Exports.cs
share/redivu_syst_Kv/dotnet/Kind.cs
share/redivu_syst_Kv/dotnet/Text.cs
share/redivu_syst_Kv/dotnet/example/Example.cs
share/redivu_syst_Kv/pascal/example.pas
share/redivu_syst_Kv/pascal/redivu_syst_Kv.pas
share/redivu_syst_Kv/python/example.py
share/redivu_syst_Kv/python/redivu_syst_kv.py
EOF_FILES
}
