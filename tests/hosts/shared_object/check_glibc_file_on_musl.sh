#!/usr/bin/env bash
# The glibc library of this processor on a musl system: musl's loader refuses
# it, for the reasons given and no other, so a musl system takes the musl file
# (README, "Which file"). Two views of one refusal:
#   - the loader's own list of what it cannot meet (`ld-musl-*.so.1 --list`,
#     which goes on past the first fault and names every one), which must be
#     exactly the libraries and symbols given;
#   - the musl probe loading the file, as a host would (dlopen): it must fail
#     (status 3), and say the file is this processor's library for glibc, and
#     which file fits this probe.
# Skipped (77) when the glibc preset of this processor has not been built.
#   check_glibc_file_on_musl.sh GLIBC_LIBRARY MUSL_PROBE MUSL_LOADER PROCESSOR MISSING... [-- EMULATOR...]
# PROCESSOR: as the probe names it (x86_64, aarch64, armhf).
# MISSING: "library:NAME" or "symbol:NAME", in the order the loader meets them.
set -uo pipefail
export LC_ALL=C
glibc_library=$1 probe=$2 loader=$3 processor=$4
shift 4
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
not_loaded=3
[ "$status" -eq "$not_loaded" ] || fault "the musl probe ended with status $status, not $not_loaded (library not loaded)"
refusal="redivu-probe: cannot load $glibc_library: it is an $processor Linux library for glibc;"
refusal+=" this probe is $processor Linux with musl: use dist/linux-musl-$processor/libredivu_syst_Kv.so"
[ "$answer" = "$refusal" ] || fault "the probe's answer is not: $refusal"

if [ "$faults" -gt 0 ]; then exit 1; fi
echo "OK: musl's loader refuses $glibc_library, for the ${#expected[@]} reason(s) expected"
