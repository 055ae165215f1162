# shellcheck shell=bash disable=SC2034
# (Sourced: the variables it sets are read by the scripts that source it.)
# Sourced: the files and links every Linux package installs, relative to its
# prefix, sorted.
readonly linux_installed_files="bin/redivu-probe
include/redivu_syst_Kv.h
lib/cmake/redivu_syst_Kv/redivu_syst_KvConfig.cmake
lib/cmake/redivu_syst_Kv/redivu_syst_KvConfigVersion.cmake
lib/cmake/redivu_syst_Kv/redivu_syst_KvTargets-release.cmake
lib/cmake/redivu_syst_Kv/redivu_syst_KvTargets.cmake
lib/libredivu_syst_Kv.so
lib/libredivu_syst_Kv.so.1
lib/libredivu_syst_Kv.so.1.0.0
lib/pkgconfig/redivu_syst_Kv.pc
share/redivu_syst_Kv/LICENSE
share/redivu_syst_Kv/README.md
share/redivu_syst_Kv/c/example.c
share/redivu_syst_Kv/pascal/example.pas
share/redivu_syst_Kv/pascal/redivu_syst_Kv.pas
share/redivu_syst_Kv/python/example.py
share/redivu_syst_Kv/python/redivu_syst_kv.py"
