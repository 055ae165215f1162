#!/usr/bin/env bash
# A file built for musl loads with musl's C library alone: it needs that
# library, by the name given (Alpine's, libc.musl-<processor>.so.1), and nothing else, takes no versioned symbol (musl has no symbol versions:
# a glibc file's GLIBC_2.x references cannot be met), no fortified call
# (__*_chk: glibc's, which musl does not have), and every function it takes is
# one the given musl libc.so defines (Debian's, 1.2.3). Prints every import,
# one numbered row each.
#   check_musl_imports.sh FILE MUSL_LIBC_SO LIBC_NAME
set -euo pipefail
export LC_ALL=C
file=$1
musl=$2
libc_name=$3

faults=()
needed=$(readelf -dW "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in $needed; do
  [ "$library" = "$libc_name" ] || faults+=("FAULT: needs $library, not musl's $libc_name alone")
done
[ -n "$needed" ] || faults+=("FAULT: needs no $libc_name (a static or unlinked file?)")
if readelf -VW "$file" | grep -q "Version needs section"; then
  faults+=("FAULT: has a version needs section: $(readelf -VW "$file" | grep -o 'Name: [A-Z_0-9.]*' | sort -u | tr '\n' ' ')")
fi

defined=$(readelf --dyn-syms -W "$musl" | awk '$7 != "UND" && $5 != "LOCAL" {sub(/@.*/, "", $8); print $8}' | sort -u)
imports=$(readelf --dyn-syms -W "$file" | awk '$7 == "UND" && $8 != "" {print $8}' | sort -u)
index=0
while read -r symbol; do
  [ -n "$symbol" ] || continue
  index=$((index + 1))
  verdict=ok
  if [[ $symbol == *@* ]]; then
    verdict="FAULT: $symbol is a versioned reference"
  elif [[ $symbol =~ ^__.*_chk$ ]]; then
    verdict="FAULT: $symbol is a fortified call musl does not have"
  elif ! grep -qxF "$symbol" <<<"$defined"; then
    verdict="FAULT: $symbol is not in $musl"
  fi
  printf '%3d  %-28s %s\n' "$index" "$symbol" "$verdict"
  [ "$verdict" = ok ] || faults+=("$verdict")
done <<<"$imports"

echo "needs: ${needed:-nothing}; ${index} functions and objects, each in $musl"
if [ ${#faults[@]} -gt 0 ]; then
  printf '%s\n' "${faults[@]}"
  exit 1
fi
echo "OK: $file needs musl's C library alone ($libc_name)"
