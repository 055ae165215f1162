#!/usr/bin/env bash
# Makes every wheel at hand (this build's Linux library, the other shipped
# targets' files in dist/) and has the ecosystem's tools check them (wheel_tools.py),
# with the project's Python environment; skipped (77) when it lacks them.
#   wheel_tools.sh SOURCE_DIR LINUX_LIBRARY_FOLDER
set -uo pipefail
source_dir=$1 linux_folder=$2
python=$source_dir/.venv/bin/python
if ! "$python" -c 'import delocate, twine, auditwheel' 2>/dev/null; then
  echo "SKIPPED: no delocate, twine or auditwheel in $source_dir/.venv (tools/setup-python.sh installs them from PyPI)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folders=("--library-folder=linux=$linux_folder")
# The other shipped targets' libraries in dist/ (tools/targets.py: the package presets).
shipped=$("$source_dir/tools/targets.py" ship) || exit 1
while read -r target file; do
  [ "$target" != linux ] || continue
  if [ -f "$source_dir/$file" ]; then
    folders+=("--library-folder=$target=$source_dir/$(dirname "$file")")
  else
    echo "NOTE: no $target wheel: $file not built"
  fi
done <<<"$shipped"
/usr/bin/python3 "$source_dir/packaging/python_wheel.py" --output "$work" "${folders[@]}" >/dev/null || exit 1
"$python" "$source_dir/tests/files/packaging/wheel_tools.py" "$work"/*.whl
