#!/usr/bin/env bash
# Builds the shipped libraries into dist/ and shows them working: every target
# with a package preset in CMakePresets.json (tools/targets.py), the one that
# needs Zig where Zig's toolchain could be installed from PyPI.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh

without=()
tools/zig-ready.sh || without=(--without zig)
shipped=$(tools/targets.py ship "${without[@]}")
while read -r preset _; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target redivu_dist
done <<<"$shipped"

echo
echo "Built:"
while read -r _ file; do
  printf '  %-40s %8d bytes\n' "$file" "$(stat -L -c %s "$file")"
done <<<"$shipped"

echo
echo "The apparatus, as the Linux library shows it (dist/linux-x86_64/redivu-probe):"
dist/linux-x86_64/redivu-probe
