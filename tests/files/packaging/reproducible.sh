#!/usr/bin/env bash
# Two clean clones of the current commit, in two folders of different names and
# depths, each make every package with tools/package.sh (library and probe
# only, no test suites); then each package, and each file inside each
# package, is compared byte for byte. A difference names the file and the
# first differing offset. Ends with a ctest-style line for ./test.sh.
#   tests/files/packaging/reproducible.sh [WORK_DIR]
# WORK_DIR is emptied first, and removed again when the builds agree. Without
# it, a new folder of this run's own in /var/tmp (the clones are too big for a
# memory-backed /tmp), so that two runs at once never share their clones.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
# shellcheck source=checks.sh
. "$here/checks.sh"

commit=$(git -C "$root" rev-parse HEAD)
if [ $# -gt 0 ]; then
  work=$1
  rm -rf "$work"
  mkdir -p "$work"
else
  work=$(mktemp -d /var/tmp/redivu-reproducible.XXXXXXXX)
fi
first=$work/a/redivu_syst_Kv
second=$work/second-build/somewhere/else/src
echo "Comparing two clean builds of commit $commit"
[ -z "$(git -C "$root" status --porcelain)" ] || echo "NOTE: uncommitted changes in $root are not part of the comparison"

for clone in "$first" "$second"; do
  mkdir -p "$(dirname "$clone")"
  git clone --quiet "$root" "$clone" && git -C "$clone" checkout --quiet --detach "$commit"
  echo "Building packages in $clone (log: $clone.log)"
  if ! "$clone/tools/package.sh" --output "$clone/packages" >"$clone.log" 2>&1; then
    tail -n 30 "$clone.log"
    echo "1 tests failed out of 1"
    exit 1
  fi
  tail -n 8 "$clone.log"
done

# same_bytes NAME A B: identical, or the first differing offset.
same_bytes() {
  if [ -L "$2" ] || [ -L "$3" ]; then
    check_equal "$1 (link)" "$(readlink "$2")" "$(readlink "$3")"
  elif cmp -s "$2" "$3"; then
    check_equal "$1" identical identical
  else
    local report byte
    report=$(cmp "$2" "$3" 2>&1 | head -n 1)
    byte=$(sed -n 's/.* differ: [a-z]* \([0-9]*\),.*/\1/p' <<<"$report")
    if [ -n "$byte" ]; then
      check_equal "$1" identical "differs first at offset $((byte - 1))"
    else
      check_equal "$1" identical "differs in length: ${report##*: }"
    fi
  fi
}

unpack() {
  mkdir -p "$2"
  case "$1" in
    *.deb) dpkg-deb -R "$1" "$2" ;;
    *) (cd "$2" && cmake -E tar xf "$1") ;;
  esac
}

check_list "packages made" "$(ls "$first/packages")" "$(ls "$second/packages")"
for package in "$first"/packages/*; do
  name=$(basename "$package")
  echo "$name:"
  other=$second/packages/$name
  if [ ! -e "$other" ]; then check_equal "$name" "made by both builds" "missing from the second"; continue; fi
  same_bytes "$name, $(stat -c %s "$package") bytes, sha256 $(sha256sum "$package" | cut -d ' ' -f 1)" \
    "$package" "$other"
  [ "$name" = SHA256SUMS ] && continue
  unpack "$package" "$work/unpacked/a/$name"
  unpack "$other" "$work/unpacked/b/$name"
  listing() { (cd "$1" && find . ! -type d | LC_ALL=C sort); }
  files=$(listing "$work/unpacked/a/$name")
  check_list "$name: files inside" "$files" "$(listing "$work/unpacked/b/$name")"
  while IFS= read -r file; do
    [ -e "$work/unpacked/b/$name/$file" ] || [ -L "$work/unpacked/b/$name/$file" ] || continue
    same_bytes "  ${file#./}" "$work/unpacked/a/$name/$file" "$work/unpacked/b/$name/$file"
  done <<<"$files"
done

echo
echo "$checks_failed tests failed out of $checks_total"
if [ "$checks_failed" -eq 0 ]; then
  rm -rf "$work"
else
  echo "Both builds are kept in $work"
  exit 1
fi
