#!/usr/bin/env bash
# Where the stack protector's guard is a variable (musl on aarch64 and 32-bit
# ARM), the guard the library's code reads is musl's, random on every start,
# and not the fixed one of Zig's compiler runtime: the library imports
# __stack_chk_guard through a global offset table slot; library_stack_guard,
# run twice, follows that slot in the loaded library to musl's variable, and
# the two runs read different guards, neither of them Zig's (read from the
# compiler runtime the links take, its own data of __stack_chk_guard).
#   check_library_stack_guard.sh LIBRARY COMPILER_RT_ARCHIVE -- READER...
# READER: the program library_stack_guard, after its emulator if it needs one.
set -uo pipefail
export LC_ALL=C
readonly objdump=llvm-objdump-14
readonly nm=llvm-nm-14
readonly zig_guard_section=.data.compiler_rt.ssp.__stack_chk_guard
library=$1 runtime=$2
shift 2
[ "${1:-}" = -- ] && shift
reader=("$@")

faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

slot=$(readelf -rW "$library" | awk '$3 ~ /_GLOB_DAT$/ && $5 == "__stack_chk_guard" {print $1; exit}')
if [ -z "$slot" ]; then
  echo "FAULT: $library has no global offset table slot for an imported __stack_chk_guard (a guard of its own?)"
  exit 1
fi
echo "$library reads __stack_chk_guard through its slot at offset 0x$slot"

# The section's first line of the dump: its offset, its bytes in groups of
# four, then the same bytes as text; the guard's size says where the bytes end.
guard_size=$("$nm" -S "$runtime" 2>/dev/null | awk '$3 ~ /^[dD]$/ && $4 == "__stack_chk_guard" {print $2; exit}')
zig_guard=$("$objdump" -s -j "$zig_guard_section" "$runtime" 2>/dev/null |
  awk '/^Contents of section/ {found = 1; next} found && /^ [0-9a-f]+ / {print $2 $3 $4 $5; exit}')
[ -z "$guard_size" ] || zig_guard=${zig_guard:0:$((16#$guard_size * 2))}
if [ -z "$guard_size" ] || [[ ! $zig_guard =~ ^[0-9a-f]+$ ]]; then
  echo "FAULT: no $zig_guard_section in $runtime: Zig's fixed guard is not where it was, nothing to compare with"
  exit 1
fi
echo "Zig's fixed guard, in $runtime: bytes $zig_guard"

guards=()
for run in 1 2; do
  line=$("${reader[@]}" "$library" "$slot")
  status=$?
  echo "run $run: $line"
  read -r _ slot_target _ musl_guard _ bytes <<<"$line"
  if [ "$status" -ne 0 ] || [ -z "${bytes:-}" ]; then
    fault "run $run: the reader failed (status $status)"
    continue
  fi
  [ "$slot_target" = "$musl_guard" ] || fault "run $run: the slot holds $slot_target, not musl's __stack_chk_guard ($musl_guard)"
  [ "${#bytes}" -eq "${#zig_guard}" ] || fault "run $run: the guard has ${#bytes} hex digits, Zig's ${#zig_guard}"
  [ "$bytes" != "$zig_guard" ] || fault "run $run: the guard is Zig's fixed one"
  [[ $bytes =~ [1-9a-f] ]] || fault "run $run: the guard is zero"
  guards+=("$bytes")
done
if [ ${#guards[@]} -eq 2 ] && [ "${guards[0]}" = "${guards[1]}" ]; then
  fault "both runs read the same guard: not random on every start"
fi

if [ "$faults" -gt 0 ]; then exit 1; fi
echo "OK: the library's guard is musl's, and differs between starts"
