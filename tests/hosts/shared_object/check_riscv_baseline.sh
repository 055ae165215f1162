#!/usr/bin/env bash
# The riscv64 file needs no extension beyond rv64gc (RVA20's baseline): every
# extension of its Tag_RISCV_arch attribute, which the assembler writes from
# the instructions it was allowed, is one of rv64gc's. Prints one row each.
#   check_riscv_baseline.sh FILE READELF
set -euo pipefail
file=$1
readelf=$2

# rv64gc: I M A F D C, with Zicsr and Zifencei (split from I in 2019) and
# Zmmul (the multiplication half of M, which binutils names beside it).
allowed=(i m a f d c zicsr zifencei zmmul)

arch=$("$readelf" -A "$file" | sed -n 's/^ *Tag_RISCV_arch: "\(.*\)"$/\1/p')
if [[ ! $arch =~ ^rv64 ]]; then
  echo "FAILED: no rv64 Tag_RISCV_arch in $file (readelf -A output not understood?)"
  exit 1
fi
# rv64i2p1_m2p0_..._zicsr2p0: the name of each, less its version.
faults=0
index=0
IFS=_ read -r -a parts <<<"${arch#rv64}"
for part in "${parts[@]}"; do
  index=$((index + 1))
  name=${part%%[0-9]*}
  verdict="FAULT: beyond rv64gc"
  for known in "${allowed[@]}"; do
    if [ "$name" = "$known" ]; then verdict=ok; fi
  done
  printf '%2d  %-12s %s\n' "$index" "$part" "$verdict"
  [ "$verdict" = ok ] || faults=$((faults + 1))
done
if [ "$faults" -gt 0 ]; then
  echo "$faults extensions beyond rv64gc in $arch"
  exit 1
fi
echo "$index extensions, all of rv64gc: $arch"
