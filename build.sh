#!/usr/bin/env bash
# Builds the seven libraries into dist/ and shows them working (the macOS one
# where Zig's toolchain could be installed from PyPI).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh

presets=(win32 win64 win-arm64 linux linux-aarch64 linux-armhf)
built=(dist/{win32,win64,win-arm64}/redivu_syst_Kv.dll dist/linux-{x86_64,aarch64,armhf}/libredivu_syst_Kv.so)
if tools/zig-ready.sh; then
  presets+=(macos)
  built+=(dist/macos/libredivu_syst_Kv.dylib)
fi
for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target redivu_dist
done

echo
echo "Built:"
for file in "${built[@]}"; do
  printf '  %-40s %8d bytes\n' "$file" "$(stat -L -c %s "$file")"
done

echo
echo "The apparatus, as the Linux library shows it (dist/linux-x86_64/redivu-probe):"
dist/linux-x86_64/redivu-probe
