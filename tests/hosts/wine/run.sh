#!/usr/bin/env bash
# Runs the Windows test suite of one bitness under Wine:
#   tests/hosts/wine/run.sh win32|win64 [CTEST ARGUMENTS...]
# Expects the preset built and tools/setup-wine.sh run. Keeps a wineserver
# running for the prefix while ctest runs, so each Windows process starts in
# a fraction of a second, and stops it on the way out. The suite's output is
# shown in full: it prints the live-channel, tray, thread and memory figures.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-env.sh
. "$here/wine-env.sh"

preset=${1:?usage: run.sh win32|win64}
wine_select "$preset" || exit 2

if [ "$preset" = win32 ] && [ -n "$(wine32_unavailable_reason)" ]; then
  : # launch.sh prints the reason and ctest reports the suite skipped
elif [ -d "$WINEPREFIX" ]; then
  "$WINE_SERVER" -p >/dev/null 2>&1
  trap '"$WINE_SERVER" -k >/dev/null 2>&1 || true' EXIT
fi

cd "$here/../../.." || exit 1
ctest --preset "$preset" --verbose "${@:2}"
