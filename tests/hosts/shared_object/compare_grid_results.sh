#!/usr/bin/env bash
# A cross-built library against the Linux x86_64 one, bit for bit: every
# export over the grid of tests/support/argument_grid.h, as each tree's
# redivu_grid_results prints it (this target's run under its emulator), must
# give the same line; the calls that read a live service or send a tray
# command are printed as "live" by both and not made. Skipped (77) when the
# linux preset has not been built.
#   compare_grid_results.sh NATIVE_PROGRAM NATIVE_LIBRARY PROGRAM LIBRARY [EMULATOR...]
set -uo pipefail
native_program=$1 native_library=$2 program=$3 library=$4
shift 4
if [ ! -x "$native_program" ] || [ ! -f "$native_library" ]; then
  echo "SKIPPED: no x86_64 results to compare with: $native_program or $native_library is missing;" \
       "build it with cmake --preset linux && cmake --build --preset linux"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$native_program" "$native_library" > "$work/x86_64" || { echo "FAILED: $native_program $native_library"; exit 1; }
"$@" "$program" "$library" > "$work/target" || { echo "FAILED: $* $program $library"; exit 1; }

calls=$(grep -cv ' live$' "$work/x86_64")
live=$(grep -c ' live$' "$work/x86_64")
if ! diff -U0 --label x86_64 --label target "$work/x86_64" "$work/target" > "$work/differences"; then
  echo "FAILED: $(grep -c '^+[^+]' "$work/differences") lines differ from the x86_64 library's; the first:"
  head -n 12 "$work/differences"
  exit 1
fi
echo "$calls calls compared bit for bit with the x86_64 library, $live live calls made by neither"
