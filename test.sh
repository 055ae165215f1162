#!/usr/bin/env bash
# Builds everything and runs every test suite; ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")" || exit 1
tools/setup.sh || exit 1

passed=0
failed=0
skipped=0
failed_suites=()
skip_lines=()
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_tests NAME COMMAND...: runs a suite of ctest, which COMMAND runs with
# --output-junit FILE appended, and adds up the counts of ctest's own report:
# a test that exits with its skip code counts as skipped, not passed.
run_tests() {
  local name=$1; shift
  echo "=== $name"
  local report=$work/report.xml
  rm -f "$report"
  "$@" --output-junit "$report" 2>&1
  local status=$?
  local suite_passed=0 suite_failed=0 suite_skipped=0 line
  if [ -s "$report" ]; then
    { read -r suite_passed suite_failed suite_skipped
      while IFS= read -r line; do skip_lines+=("skipped: $name: $line"); done
    } < <(tools/ctest_report.py "$report")
  fi
  # A failure the report does not show (no report, no tests found) counts as one.
  if [ "$status" -ne 0 ] && [ "$suite_failed" -eq 0 ]; then suite_failed=1; fi
  passed=$((passed + suite_passed))
  failed=$((failed + suite_failed))
  skipped=$((skipped + suite_skipped))
  [ "$suite_failed" -eq 0 ] || failed_suites+=("$name")
}

# run_check NAME COMMAND...: a check that is not a ctest suite. It counts as
# one test, or as many as its own "N tests failed out of T" line says.
run_check() {
  local name=$1; shift
  echo "=== $name"
  local log=$work/check.log
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local line
  line=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
    failed=$((failed + BASH_REMATCH[1]))
  elif [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
  [ "$status" -eq 0 ] || failed_suites+=("$name")
}

# run_build NAME COMMAND...: a build, counted only when it fails.
run_build() {
  local name=$1; shift
  echo "=== $name"
  if ! "$@"; then
    failed=$((failed + 1))
    failed_suites+=("$name")
  fi
}

build_preset() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
}

# The targets of CMakePresets.json (tools/targets.py), in the order of its
# build and test presets: the Windows and macOS files are built before the
# Linux suites run, since those test the files in dist/.
without=()
tools/zig-ready.sh || without=(--without zig)
built_presets=$(tools/targets.py build "${without[@]}") || exit 1
ctest_presets=$(tools/targets.py test ctest "${without[@]}") || exit 1
qemu_user_presets=$(tools/targets.py test qemu-user "${without[@]}") || exit 1
wine_presets=$(tools/targets.py test wine "${without[@]}") || exit 1
not_under_wine=$(tools/targets.py not-run wine) || exit 1
for preset in $built_presets; do
  run_build "build $preset" build_preset "$preset"
done
# win-arm64 and macos: the files (their code runs in the linux preset's emulated host).
for preset in $ctest_presets; do
  run_tests "tests $preset" ctest --preset "$preset"
done

# The style files in force: clang-format, clang-tidy on the library (with the
# linux preset's compile database), shellcheck on every script.
run_check "style" tools/check-style.sh

# Linux on the other processors (the test presets that run under qemu-user):
# the same suites; where qemu cannot run the target's programs here, one
# skipped test says why (tests/CMakeLists.txt).
for preset in $qemu_user_presets; do
  run_tests "tests $preset (qemu-user)" ctest --preset "$preset"
done

# The DLLs under Wine: win64 natively, win32 on an emulated CPU.
if tools/setup-wine.sh; then
  for preset in $wine_presets; do
    run_tests "tests $preset (Wine)" tests/hosts/wine/run.sh "$preset"
  done
else
  run_build "Wine set-up" false
fi
# The ARM64 DLL through a real loader: not run (docs/testing.md, "The ARM64 DLL in the same host").
while read -r preset reason; do
  [ -n "$preset" ] && echo "=== tests $preset (Wine): SKIPPED, $reason"
done <<<"$not_under_wine"

# Two clean clones built in two folders: every package the same bytes.
run_check "reproducible packages" tests/files/packaging/reproducible.sh

echo
[ ${#skip_lines[@]} -eq 0 ] || printf '%s\n' "${skip_lines[@]}"
[ ${#failed_suites[@]} -eq 0 ] || echo "failing: ${failed_suites[*]}"
echo "${passed} passed, ${failed} failed, ${skipped} skipped"
[ ${#failed_suites[@]} -eq 0 ]
