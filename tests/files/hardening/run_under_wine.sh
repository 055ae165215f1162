#!/usr/bin/env bash
# Runs one Windows program of the hardening suite under the Wine of its bitness:
#   run_under_wine.sh win32|win64 PROGRAM.exe [ARGUMENTS...]
# When that Wine cannot run here, one line says why and ctest counts the test
# skipped (tests/hosts/wine/wine-env.sh). The output goes through a file, as in
# tests/hosts/wine/launch.sh: Wine's service processes inherit it and ctest would
# wait for them to close it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../hosts/wine/wine-env.sh
. "$here/../../hosts/wine/wine-env.sh"

bitness=$1; shift
wine_select_or_skip "$bitness" "hardening stack overwrite"
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
"$WINE_LOADER" "$@" >"$output" 2>&1 || status=$?
cat "$output"
exit "$status"
