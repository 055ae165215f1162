#!/usr/bin/env bash
# The Windows on ARM64 DLL is the same bytes whatever folder it is built in:
# configures and builds it in two fresh folders of different names and depths
# and compares the files.
#   two_build_folders.sh SOURCE_DIR WORK_DIR TOOLCHAIN_FILE GENERATOR
set -euo pipefail
source_dir=$1
work=$2
toolchain=$3
generator=$4

rm -rf "$work"
folders=("$work/one" "$work/second/build-folder")
for folder in "${folders[@]}"; do
  cmake -S "$source_dir" -B "$folder" -G "$generator" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DREDIVU_BUILD_TESTS=OFF -DREDIVU_DIST_DIR= >/dev/null
  nice cmake --build "$folder" --target redivu_syst_Kv >/dev/null
done
first=${folders[0]}/exports/redivu_syst_Kv.dll
second=${folders[1]}/exports/redivu_syst_Kv.dll
if ! cmp "$first" "$second"; then
  echo "FAIL: the DLL differs between $first and $second"
  exit 1
fi
sha256sum "$first" "$second"
rm -rf "$work"
