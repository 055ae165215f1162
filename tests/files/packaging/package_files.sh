# shellcheck shell=bash
# Sourced: the files the packages hold, each list written once. Every list is
# relative to the package's root, one file a line.

# The callers' files: the bindings and the examples, in every package that
# carries the callers' kit (archives, zips, the -dev package).
caller_files() {
  cat <<EOF_FILES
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

# build_files LIBDIR: the header, the CMake package and the pkg-config file.
build_files() {
  cat <<EOF_FILES
include/redivu_syst_Kv.h
$1/cmake/redivu_syst_Kv/redivu_syst_KvConfig.cmake
$1/cmake/redivu_syst_Kv/redivu_syst_KvConfigVersion.cmake
$1/cmake/redivu_syst_Kv/redivu_syst_KvTargets-release.cmake
$1/cmake/redivu_syst_Kv/redivu_syst_KvTargets.cmake
$1/pkgconfig/redivu_syst_Kv.pc
EOF_FILES
}

# The user readme and the licence, in the archives and zips only.
archive_notes() {
  printf '%s\n' share/redivu_syst_Kv/LICENSE share/redivu_syst_Kv/README.md
}

# linux_installed_files LIBDIR: every Linux install and tar.gz, sorted; LIBDIR
# is the library folder (lib/x86_64-linux-gnu and the like).
linux_installed_files() {
  {
    printf '%s\n' bin/redivu-probe share/man/man1/redivu-probe.1.gz \
      "$1/libredivu_syst_Kv.so" "$1/libredivu_syst_Kv.so.1" "$1/libredivu_syst_Kv.so.1.0.0"
    build_files "$1"
    archive_notes
    caller_files
  } | LC_ALL=C sort
}

# windows_zip_files: every Windows zip but the probe (which the ARM64 zip has
# not), sorted.
windows_zip_files() {
  {
    printf '%s\n' bin/redivu_syst_Kv.dll lib/libredivu_syst_Kv.dll.a lib/redivu_syst_Kv.def
    build_files lib
    archive_notes
    caller_files
  } | LC_ALL=C sort
}

# macos_tarball_files: the macOS tar.gz (universal library and probe), sorted.
macos_tarball_files() {
  {
    printf '%s\n' bin/redivu-probe lib/libredivu_syst_Kv.dylib
    build_files lib
    archive_notes
    caller_files
  } | LC_ALL=C sort
}
