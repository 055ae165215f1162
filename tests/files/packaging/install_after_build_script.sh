#!/usr/bin/env bash
# `cmake --install` from a build tree made as ./build.sh makes it (the preset's
# configuration, then only the redivu_dist target), in a fresh folder: every
# file the install rules name is there, the probe's manual page included.
#   install_after_build_script.sh SOURCE_DIR PRESET LIBDIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=checks.sh
. "$here/checks.sh"
source_dir=$1 preset=$2 libdir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Configures with the preset's settings; its long report is left out.
# shellcheck disable=SC2317  # called by check_runs
configure_quietly() { cmake -S "$source_dir" --preset "$preset" -B "$work/build" -DREDIVU_DIST_DIR="$work/dist" >/dev/null; }
check_runs "configure with the $preset preset in a fresh folder" configure_quietly
check_runs "build the redivu_dist target only, as ./build.sh does" \
  nice cmake --build "$work/build" --target redivu_dist
check_runs "cmake --install into an empty prefix" cmake --install "$work/build" --prefix "$work/prefix"
for file in "$libdir/libredivu_syst_Kv.so.1.0.0" include/redivu_syst_Kv.h bin/redivu-probe \
  share/man/man1/redivu-probe.1.gz "$libdir/cmake/redivu_syst_Kv/redivu_syst_KvConfig.cmake" \
  "$libdir/pkgconfig/redivu_syst_Kv.pc" share/redivu_syst_Kv/python/redivu_syst_kv.py; do
  if [ -f "$work/prefix/$file" ]; then found=present; else found=missing; fi
  check_equal "installed $file" present "$found"
done
check_runs "the installed probe checks the installed library" "$work/prefix/bin/redivu-probe" --check
check_line_present "probe --check" "$expected_probe_check" "$last_output"
checks_end
