#!/usr/bin/env bash
# The shared object loads with any C library from glibc OLDEST on: none of the
# symbols it takes from glibc may carry a newer version, and it takes no
# versioned symbol from any other library (the C++ runtime is linked in).
# Prints every versioned reference, one numbered row each.
#   check_glibc_versions.sh LIBRARY OLDEST        e.g. OLDEST=2.17
set -euo pipefail
library=$1
oldest=$2

# readelf reads the ELF file of any processor, so ARM builds are checked here too.
references=$(readelf --dyn-syms --wide "$library" | awk '$7 == "UND" && $8 ~ /@/ {print $8}')
if [ -z "$references" ]; then
  echo "FAILED: no versioned C library reference found in $library (readelf output not understood?)"
  exit 1
fi

# True when version A is newer than version B (both like 2.17 or 2.2.5).
newer_than() {
  [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$1" ]
}

index=0
faults=()
while read -r reference; do
  index=$((index + 1))
  symbol=${reference%%@*}
  version=${reference#*@}
  version=${version#@}
  verdict=ok
  case "$version" in
    GLIBC_[0-9]*)
      if newer_than "${version#GLIBC_}" "$oldest"; then
        verdict="FAULT: $symbol@$version is newer than GLIBC_$oldest"
      fi ;;
    *) verdict="FAULT: $symbol@$version is not taken from glibc" ;;
  esac
  printf '%3d  %-32s %s\n' "$index" "$symbol@$version" "$verdict"
  [ "$verdict" = ok ] || faults+=("$verdict")
done <<<"$references"

# The versions the loader checks before it binds anything: also those of
# data the program copies at load time, which are defined in the file itself
# and so are not among the references above.
while read -r file version; do
  case "$version" in
    GLIBC_[0-9]*)
      if newer_than "${version#GLIBC_}" "$oldest"; then
        faults+=("FAULT: $file version $version is needed, newer than GLIBC_$oldest")
      fi ;;
    *) faults+=("FAULT: $file version $version is needed, not a glibc version") ;;
  esac
done < <(readelf --version-info --wide "$library" |
         awk '/^Version needs section/ {needs = 1} needs && / File: / {for (i = 1; i < NF; i++) if ($i == "File:") file = $(i + 1)}
              needs && / Name: / {for (i = 1; i < NF; i++) if ($i == "Name:") print file, $(i + 1)}')

if [ ${#faults[@]} -gt 0 ]; then
  printf '%s\n' "${faults[@]}"
  exit 1
fi
echo "$index versioned references, none newer than GLIBC_$oldest"
