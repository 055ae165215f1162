#!/usr/bin/env bash
# Builds the shipped libraries into dist/ and shows them working: every target
# with a package preset in CMakePresets.json (tools/targets.py), the one that
# needs Zig where Zig's toolchain could be installed from PyPI.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh

without=()
tools/zig-ready.sh || without=(--without zig)
# "PRESET DIST_FILE" lines, in the order of the package presets.
listed=$(tools/targets.py ship "${without[@]}")
mapfile -t shipped <<<"$listed"
for target in "${shipped[@]}"; do
  preset=${target%% *}
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target redivu_dist
done

echo
echo "Built:"
for target in "${shipped[@]}"; do
  file=${target#* }
  printf '  %-46s %8d bytes\n' "$file" "$(stat -L -c %s "$file")"
done

echo
echo "The apparatus, as the Linux library shows it (dist/linux-x86_64/redivu-probe):"
dist/linux-x86_64/redivu-probe
