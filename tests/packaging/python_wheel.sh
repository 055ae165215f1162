#!/usr/bin/env bash
# The Python package: the wheel built offline from a copy of bindings/python,
# installed into a fresh virtual environment with no index, and the example
# run from a folder outside the source tree; then Driver() with no path finds
# a library installed beside the module.
#   python_wheel.sh SOURCE_DIR LIBRARY VERSION PYTHON
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=checks.sh
. "$here/checks.sh"
source_dir=$1 library=$2 version=$3 python=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/source" "$work/wheels" "$work/elsewhere"
cp -L "$source_dir"/bindings/python/{pyproject.toml,redivu_syst_kv.py,LICENSE} "$work/source/"
check_runs "pip wheel, offline" "$python" -m pip wheel --no-build-isolation --no-index --no-deps \
  -w "$work/wheels" "$work/source"
wheel=redivu_syst_kv-$version-py3-none-any.whl
check_equal "wheel" "$wheel" "$(ls "$work/wheels")"
check_equal "licence in the wheel" "$(cat "$source_dir/LICENSE")" \
  "$(cd "$work" && "$python" -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(z.read(next(n for n in z.namelist() if n.endswith("/LICENSE"))).decode(), end="")' "wheels/$wheel")"

check_runs "fresh virtual environment" "$python" -m venv "$work/env"
check_runs "pip install --no-index" "$work/env/bin/python" -m pip install --no-index --quiet "$work/wheels/$wheel"
cp "$source_dir/bindings/python/example.py" "$work/elsewhere/"
check_runs "example.py from outside the source tree" env -C "$work/elsewhere" -u PYTHONPATH \
  "$work/env/bin/python" example.py "$library"
check_line_present "example output" "title: $expected_title" "$last_output"

site=$(env -u PYTHONPATH "$work/env/bin/python" -c 'import os, redivu_syst_kv; print(os.path.dirname(redivu_syst_kv.__file__))')
case "$site" in
  "$work/env/"*) check_equal "module imported from" "the environment" "the environment" ;;
  *) check_equal "module imported from" "$work/env/..." "$site" ;;
esac
cp -L "$library" "$site/libredivu_syst_Kv.so"
check_runs "Driver() with the library beside the module" env -C "$work/elsewhere" -u PYTHONPATH \
  "$work/env/bin/python" -c 'from redivu_syst_kv import Driver; d = Driver(); print(d.path); print(d.title)'
check_line_present "library it found" "$site/libredivu_syst_Kv.so" "$last_output"
check_line_present "title it read" "$expected_title" "$last_output"
checks_end
