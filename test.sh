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
  if [ -n "$line" ]; then
    local total bad
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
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

# The Windows builds come first: the Linux suites test the DLLs in dist/.
for preset in win32 win64 linux asan tsan fuzz; do
  run_suite "build $preset" build_preset "$preset"
done
for preset in linux asan tsan fuzz; do
  run_suite "tests $preset" ctest --preset "$preset"
done

# The DLLs under Wine: win64 natively, win32 on an emulated CPU.
if tools/setup-wine.sh; then
  for preset in win64 win32; do
    run_suite "tests $preset (Wine)" tests/wine/run.sh "$preset"
  done
else
  run_suite "Wine set-up" false
fi

echo
[ ${#failed_suites[@]} -eq 0 ] || echo "failing: ${failed_suites[*]}"
echo "${passed} passed, ${failed} failed"
[ ${#failed_suites[@]} -eq 0 ]
