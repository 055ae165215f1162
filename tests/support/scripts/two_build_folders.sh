#!/usr/bin/env bash
# A cross-built library is the same bytes whatever folder it is built in:
# configures and builds it in two fresh folders of different names and depths,
# compares the files and looks for either folder's path in them.
#   two_build_folders.sh SOURCE_DIR WORK_DIR TOOLCHAIN_FILE GENERATOR LIBRARY
# LIBRARY is the file's path inside a build folder (exports/redivu_syst_Kv.dll).
set -euo pipefail
source_dir=$1
work=$2
toolchain=$3
generator=$4
library=$5

rm -rf "$work"
folders=("$work/one" "$work/second/build-folder")
for folder in "${folders[@]}"; do
  cmake -S "$source_dir" -B "$folder" -G "$generator" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DREDIVU_BUILD_TESTS=OFF -DREDIVU_DIST_DIR= >/dev/null
  nice cmake --build "$folder" --target redivu_syst_Kv >/dev/null
done
first=${folders[0]}/$library
second=${folders[1]}/$library
if ! cmp "$first" "$second"; then
  echo "FAIL: the library differs between $first and $second"
  exit 1
fi
for path in "$work" "$source_dir"; do
  if grep -qaF "$path" "$first"; then
    echo "FAIL: $first names $path"
    exit 1
  fi
done
sha256sum "$first" "$second"
rm -rf "$work"
