#!/usr/bin/env bash
# Runs a test command whose Windows programs start under the Wine of one
# bitness: wine_suite.sh win32|win64 COMMAND...
# The command finds the loader in REDIVU_PROBE_RUNNER. When 32-bit programs
# cannot run on this machine, prints one line saying why and exits with the
# code ctest reads as "skipped".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../hosts/wine/wine-env.sh
. "$here/../hosts/wine/wine-env.sh"


bitness=$1; shift
wine_select_or_skip "$bitness" "32-bit Wine probe arguments"
# Wine's service processes start with the first program of a prefix and keep
# its output open: that first program writes nowhere the test waits on.
"$WINE_LOADER" "$REDIVU_PROBE" --help >/dev/null 2>&1 || true
export REDIVU_PROBE_RUNNER=$WINE_LOADER
exec "$@"
