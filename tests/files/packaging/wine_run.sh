# shellcheck shell=bash disable=SC2034
# (Sourced: the variables it sets are read by the scripts that source it.)
# Sourced by the Windows packaging suite: runs Windows programs under the Wine
# of one bitness (tests/hosts/wine/wine-env.sh).
#   wine_run_select win32|win64   selects the Wine; sets wine_unavailable to why
#                                 programs cannot run here, or to nothing
#   wine_run PROGRAM [ARGUMENTS...]
# The output goes through a file: Wine's service processes inherit the
# program's output and would hold a pipe open. A run that the emulated 32-bit
# CPU itself crashed says nothing about the library and is run again, at most
# three times in all.
# shellcheck source=../../hosts/wine/wine-env.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../hosts/wine/wine-env.sh"

readonly wine_run_attempts=3
readonly wine_run_emulator_crash="qemu: uncaught target signal"

wine_unavailable=""
wine_run_select() {
  wine_select "$1" || return
  if [ "$1" = win32 ]; then wine_unavailable=$(wine32_unavailable_reason); fi
}

wine_run() {
  local output attempt=1 status
  output=$(mktemp)
  while :; do
    status=0
    "$WINE_LOADER" "$@" >"$output" 2>&1 || status=$?
    if [ "$status" -eq 0 ] || [ "$attempt" -ge "$wine_run_attempts" ] ||
       ! grep -q "$wine_run_emulator_crash" "$output"; then
      break
    fi
    attempt=$((attempt + 1))
  done
  cat "$output"
  rm -f "$output"
  return "$status"
}
