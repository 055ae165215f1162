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

readonly control_give_up_seconds=60
# qemu-i386 itself sometimes dies (SIGSEGV inside the emulator) when Wine's
# own service threads run alongside the test; such a run says nothing about
# the library, so it is run again, at most this many times in all, in a line.
readonly emulator_attempts=3
readonly emulator_crash_mark="qemu: uncaught target signal"

bitness=$1; shift
wine_select_or_skip "$bitness" "32-bit Wine suite"
# Threads that cannot run together here fail without the library as well
# (tests/hosts/wine/thread_control.h): then the threads test is left out, in one line.
program=$1
if ! timeout "$control_give_up_seconds" "$WINE_LOADER" "$program" --thread-control >/dev/null 2>&1; then
  echo "SKIPPED: Threads test not run: threads doing plain integer work, without the library, already fail under $bitness Wine here (an emulated CPU that cannot run threads together)"
  set -- "$@" "--gtest_filter=-Threads.*"
fi

output=$(mktemp)
trap 'rm -f "$output"' EXIT
attempt=1
while :; do
  status=0
  "$WINE_LOADER" "$@" >"$output" 2>&1 || status=$?
  if [ "$status" -eq 0 ] || [ "$bitness" != win32 ] || [ "$attempt" -ge "$emulator_attempts" ] ||
     ! grep -q "$emulator_crash_mark" "$output"; then
    break
  fi
  cat "$output"
  attempt=$((attempt + 1))
  echo "RETRY: the emulated 32-bit CPU crashed (not a test failure); attempt $attempt of $emulator_attempts"
done
cat "$output"
exit "$status"
