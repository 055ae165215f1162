#!/usr/bin/env bash
# Runs CPack on a configured and built preset, into an emptied folder, with
# the file time of the commit, as tools/package.sh does:
#   make_packages.sh BINARY_DIR OUTPUT_DIR [GENERATOR]
set -euo pipefail
binary_dir=$1 output=$2
rm -rf "$output"
mkdir -p "$output"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$binary_dir" log -1 --format=%ct 2>/dev/null || echo 0)
  export SOURCE_DATE_EPOCH
fi
cd "$binary_dir"
cpack --config CPackConfig.cmake -B "$output" ${3:+-G "$3"}
ls -l "$output"
