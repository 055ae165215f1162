#!/usr/bin/env bash
# Instructions per call of a few exports of the Linux ARM builds, counted
# under qemu-user running one instruction per translation block and logging
# each one it executes. A call's figure is the difference between 2000 and
# 1000 calls, divided by 1000: start-up and the first call's lazy binding
# cancel out; the caller's loop (a load, a call, a store, a compare) stays in.
#
# Usage: qemu_user_counts.sh aarch64|armhf LIBRARY...   (one column per library)
set -euo pipefail
case ${1:-} in
  aarch64) cc=aarch64-linux-gnu-gcc qemu=qemu-aarch64-static root=/usr/aarch64-linux-gnu ;;
  armhf) cc=arm-linux-gnueabihf-gcc qemu=qemu-arm-static root=/usr/arm-linux-gnueabihf ;;
  *) echo "usage: $0 aarch64|armhf LIBRARY..." >&2; exit 2 ;;
esac
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cc" -O2 "$(dirname "$0")/qemu_user_caller.c" -o "$work/caller" -ldl

# One instruction per block: -one-insn-per-tb from QEMU 8.1, -singlestep before.
one_per_block=-singlestep
if "$qemu" -h | grep -q -- -one-insn-per-tb; then one_per_block=-one-insn-per-tb; fi

executed() {  # executed LIBRARY EXPORT SHAPE COUNT
  "$qemu" "$one_per_block" -d nochain,exec -D "$work/log" -L "$root" "$work/caller" "$@"
  grep -c '^Trace' "$work/log"
}

echo "| export | $* |"
for case in stdead:d_i stdea:i_i cea:i_i ceadouble:d_d csbdouble:d_dd stdsbdouble:d_dd cdetail:p_v ctitre:p_v; do
  name=${case%%:*} shape=${case##*:}
  row="| \`$name\`"
  for library in "$@"; do
    row="$row | $(( ($(executed "$library" "$name" "$shape" 2000) - $(executed "$library" "$name" "$shape" 1000)) / 1000 ))"
  done
  echo "$row |"
done
