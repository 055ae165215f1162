#!/usr/bin/env bash
# Builds the six libraries into dist/ and shows them working.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh

for preset in win32 win64 win-arm64 linux linux-aarch64 linux-armhf; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target redivu_dist
done

echo
echo "Built:"
for file in dist/{win32,win64,win-arm64}/redivu_syst_Kv.dll dist/linux-{x86_64,aarch64,armhf}/libredivu_syst_Kv.so; do
  printf '  %-40s %8d bytes\n' "$file" "$(stat -L -c %s "$file")"
done

echo
echo "The apparatus, as the Linux library shows it (dist/linux-x86_64/redivu-probe):"
dist/linux-x86_64/redivu-probe
