#!/usr/bin/env bash
# Builds everything and runs every test suite; ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")"
tools/setup.sh || exit 1

passed=0
failed=0
failed_suites=()

# run_suite NAME COMMAND...: runs a ctest-style suite and adds up its counts.
run_suite() {
  local name=$1; shift
  echo "=== $name"
  local log
  log=$(mktemp)
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local line
  line=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    local bad=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  fi
  if [ "$status" -ne 0 ]; then
    failed_suites+=("$name")
    [ -z "$line" ] && failed=$((failed + 1))
  fi
  rm -f "$log"
}

build_preset() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
}

# The ARM presets' programs run under qemu-user, which their toolchain files
# name as ctest's emulator. arm_unavailable_reason PRESET prints why ARM
# programs cannot run here (nothing when they can): the check runs the C
# library's own loader of the target, a program of none of ours.
declare -A arm_emulator=([linux-aarch64]=qemu-aarch64-static [linux-armhf]=qemu-arm-static)
declare -A arm_loader=([linux-aarch64]=/usr/aarch64-linux-gnu/lib/ld-linux-aarch64.so.1
                       [linux-armhf]=/usr/arm-linux-gnueabihf/lib/ld-linux-armhf.so.3)
arm_unavailable_reason() {
  local emulator=${arm_emulator[$1]} loader=${arm_loader[$1]}
  if ! command -v "$emulator" >/dev/null; then
    echo "$emulator is not installed"
  elif ! "$emulator" "$loader" --version >/dev/null 2>&1; then
    echo "$emulator cannot run $loader here"
  fi
}

# The Windows builds come first: the Linux suites test the DLLs in dist/.
for preset in win32 win64 win-arm64 linux linux-aarch64 linux-armhf asan tsan fuzz; do
  run_suite "build $preset" build_preset "$preset"
done
# win-arm64: the DLL's file (its code runs in the linux preset's emulated host).
for preset in linux win-arm64 asan tsan fuzz; do
  run_suite "tests $preset" ctest --preset "$preset"
done

# Linux on ARM: the same suites under qemu-user, or one line saying why not.
for preset in linux-aarch64 linux-armhf; do
  reason=$(arm_unavailable_reason "$preset")
  if [ -z "$reason" ]; then
    echo "note: qemu-user runs the threads of tests/stress with this machine's memory ordering; a weaker one is only exercised on ARM hardware"
    run_suite "tests $preset (qemu-user)" ctest --preset "$preset"
  else
    echo "=== tests $preset: SKIPPED, $reason"
  fi
done

# The DLLs under Wine: win64 natively, win32 on an emulated CPU.
if tools/setup-wine.sh; then
  for preset in win64 win32; do
    run_suite "tests $preset (Wine)" tests/wine/run.sh "$preset"
  done
else
  run_suite "Wine set-up" false
fi
# The ARM64 DLL through a real loader: not run (docs/testing.md, "The ARM64 DLL in the same host").
echo "=== tests win-arm64 (Wine): SKIPPED, Debian 12's arm64 Wine runs only under qemu-aarch64 with a hand-made prefix (wineboot fails, c00000e5), not dependably; the emulated host runs the ARM64 DLL instead"

# Two clean clones built in two folders: every package the same bytes.
run_suite "reproducible packages" tests/packaging/reproducible.sh

echo
[ ${#failed_suites[@]} -eq 0 ] || echo "failing: ${failed_suites[*]}"
echo "${passed} passed, ${failed} failed"
[ ${#failed_suites[@]} -eq 0 ]
