#!/usr/bin/env bash
# Makes every package of the project into one folder:
#   tools/package.sh [--output DIR] [PRESET...]
# For each preset (by default every package preset of CMakePresets.json, see
# `cpack --list-presets`; the one that needs Zig only where tools/zig-ready.sh
# says Zig runs) it builds what the packages hold (the library, the
# probe, the callers' files) and nothing else in build/package/PRESET and runs
# CPack there; then it makes the Python wheels and writes SHA256SUMS. DIR
# defaults to packages/.
# The files are the same bytes on every build of one commit: SOURCE_DATE_EPOCH
# is the commit's time unless the caller sets it (docs/packaging.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

output=packages
presets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --output) output=${2:?--output needs a folder}; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) presets+=("$1"); shift ;;
  esac
done
tools/setup.sh

# The package presets whose tools are at hand here (tools/targets.py).
without=()
tools/zig-ready.sh || without=(--without zig)
every_target=$(tools/targets.py ship | cut -d' ' -f1)
ready_targets=$(tools/targets.py ship "${without[@]}" | cut -d' ' -f1)
if [ ${#presets[@]} -eq 0 ]; then
  mapfile -t presets <<<"$ready_targets"
fi

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
    export SOURCE_DATE_EPOCH
  else
    unset SOURCE_DATE_EPOCH
    echo "package: not a git clone and SOURCE_DATE_EPOCH unset: file times are those of this build" >&2
  fi
fi

mkdir -p "$output"
output=$(cd "$output" && pwd)
rm -f "$output"/*.zip "$output"/*.tar.gz "$output"/*.deb "$output"/*.whl "$output"/SHA256SUMS

wheel_libraries=()
for preset in "${presets[@]}"; do
  if grep -qx -- "$preset" <<<"$every_target" && ! grep -qx -- "$preset" <<<"$ready_targets"; then continue; fi
  binary_dir=$root/build/package/$preset
  echo "package: $preset"
  nice cmake --preset "$preset" -B "$binary_dir" -DREDIVU_BUILD_TESTS=OFF -DREDIVU_DIST_DIR= \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
  nice cmake --build "$binary_dir" --target redivu_installed_files
  rm -rf "$binary_dir/cpack"
  (cd "$binary_dir" && cpack --config CPackConfig.cmake -B "$binary_dir/cpack" >/dev/null)
  wheel_libraries+=("--library-folder=$preset=$binary_dir/exports")
  find "$binary_dir/cpack" -maxdepth 1 -type f \( -name '*.zip' -o -name '*.tar.gz' -o -name '*.deb' \) \
    -exec mv {} "$output/" \;
done

# The Python wheels: the pure one, and one per package preset with wheel tags
# with the library built above (or present in the source tree).
echo "package: Python wheels"
/usr/bin/python3 packaging/python_wheel.py --output "$output" "${wheel_libraries[@]}" >/dev/null

cd "$output"
shopt -s nullglob
packages=(*.zip *.tar.gz *.deb *.whl)
sha256sum -- "${packages[@]}" > SHA256SUMS
echo
echo "Packages in $output:"
width=0
for file in "${packages[@]}"; do [ ${#file} -le "$width" ] || width=${#file}; done
for file in "${packages[@]}" SHA256SUMS; do
  printf '  %-*s %9d bytes\n' "$width" "$file" "$(stat -c %s "$file")"
done
