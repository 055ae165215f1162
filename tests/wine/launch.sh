#!/usr/bin/env bash
# ctest's emulator for the Windows test programs:
#   launch.sh win32|win64 PROGRAM.exe [ARGUMENTS...]
# Runs the program under the Wine of its bitness in that bitness's prefix.
# The program's output goes through a file: Wine's service processes, started
# by the first program and kept by the server, inherit its output, and ctest
# would wait for them to close it.
# When 32-bit programs cannot run on this machine it prints one line saying
# why and exits with the code ctest reads as "skipped".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-env.sh
. "$here/wine-env.sh"

readonly skipped_exit_code=77

bitness=$1; shift
wine_select "$bitness"
if [ "$bitness" = win32 ]; then
  reason=$(wine32_unavailable_reason)
  if [ -n "$reason" ]; then
    echo "SKIPPED: 32-bit Wine suite not run: $reason"
    exit $skipped_exit_code
  fi
fi
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
"$WINE_LOADER" "$@" >"$output" 2>&1 || status=$?
cat "$output"
exit $status
