# shellcheck shell=bash
# Sourced: linux_installed_files LIBDIR prints the files and links every Linux
# install and tar.gz holds, relative to its prefix, sorted; LIBDIR is the
# library folder (lib/x86_64-linux-gnu and the like).
linux_installed_files() {
  LC_ALL=C sort <<EOF_FILES
bin/redivu-probe
include/redivu_syst_Kv.h
$1/cmake/redivu_syst_Kv/redivu_syst_KvConfig.cmake
$1/cmake/redivu_syst_Kv/redivu_syst_KvConfigVersion.cmake
$1/cmake/redivu_syst_Kv/redivu_syst_KvTargets-release.cmake
$1/cmake/redivu_syst_Kv/redivu_syst_KvTargets.cmake
$1/libredivu_syst_Kv.so
$1/libredivu_syst_Kv.so.1
$1/libredivu_syst_Kv.so.1.0.0
$1/pkgconfig/redivu_syst_Kv.pc
share/man/man1/redivu-probe.1.gz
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
