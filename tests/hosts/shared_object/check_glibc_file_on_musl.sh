#!/usr/bin/env bash
# The glibc library of this processor on a musl system: musl's loader refuses
# it, for the reasons given and no other, so a musl system takes the musl file
# (README, "Which file"). Two views of one refusal:
#   - the loader's own list of what it cannot meet (`ld-musl-*.so.1 --list`,
#     which goes on past the first fault and names every one), which must be
#     exactly the libraries and symbols given;
#   - the musl probe loading the file, as a host would (dlopen): it must fail,
#     with the loader's first reason in its message.
# Skipped (77) when the glibc preset of this processor has not been built.
#   check_glibc_file_on_musl.sh GLIBC_LIBRARY MUSL_PROBE MUSL_LOADER MISSING... [-- EMULATOR...]
# MISSING: "library:NAME" or "symbol:NAME", in the order the loader meets them.
set -uo pipefail
export LC_ALL=C
glibc_library=$1 probe=$2 loader=$3
shift 3
expected=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case "$1" in
    library:*) expected+=("Error loading shared library ${1#library:}: No such file or directory (needed by $glibc_library)") ;;
    symbol:*) expected+=("Error relocating $glibc_library: ${1#symbol:}: symbol not found") ;;
    *) echo "check_glibc_file_on_musl: $1 is neither library:NAME nor symbol:NAME" >&2; exit 2 ;;
  esac
  shift
done
[ "${1:-}" = -- ] && shift
emulator=("$@")

if [ ! -f "$glibc_library" ]; then
  echo "SKIPPED: no glibc library to try: $glibc_library is missing;" \
       "build the glibc preset of the same processor first"
  exit 77
fi

faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }
indented() { while IFS= read -r line; do echo "  $line"; done <<<"$1"; }

# The loader's list mode ends with status 127 when anything could not be met.
listing=$("${emulator[@]}" "$loader" --list "$glibc_library" 2>&1)
status=$?
echo "$loader --list $glibc_library (status $status):"
indented "$listing"
refusals=$(grep '^Error ' <<<"$listing")
[ "$status" -ne 0 ] || fault "the loader met every need of the glibc library: it would load on musl"
if [ "$refusals" != "$(printf '%s\n' "${expected[@]}")" ]; then
  fault "the loader's refusals are not the expected ones:"
  printf '  expected: %s\n' "${expected[@]}"
  while IFS= read -r line; do echo "  found:    $line"; done <<<"$refusals"
fi

# A host's view: the musl probe opens the file with dlopen (RTLD_NOW).
answer=$("${emulator[@]}" "$probe" "$glibc_library" --check 2>&1)
status=$?
echo "$probe $glibc_library --check (status $status):"
indented "$(head -n 8 <<<"$answer")"
[ "$status" -ne 0 ] || fault "the musl probe loaded the glibc library and checked it"
grep -qF -- "${expected[0]}" <<<"$answer" || fault "the probe's answer does not give the loader's reason: ${expected[0]}"

if [ "$faults" -gt 0 ]; then exit 1; fi
echo "OK: musl's loader refuses $glibc_library, for the ${#expected[@]} reason(s) expected"
