#!/usr/bin/env bash
# The Python wheels as a user installs them, made by packaging/python_wheel.py
# from this build's library. The pure wheel: installed into a fresh virtual
# environment with no index, its example run from a folder outside the source
# tree on the library named by path. The x86_64 wheel: installed into another
# fresh environment, a script run from another folder with no LD_LIBRARY_PATH
# reads the title and a default row with Driver() and no path, and the library
# the process mapped is the one inside the environment.
#   python_wheel.sh SOURCE_DIR LIBRARY VERSION PYTHON EXPECTATION_DUMP
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=checks.sh
. "$here/checks.sh"
source_dir=$1 library=$2 version=$3 python=$4 expectation_dump=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/wheels" "$work/elsewhere"

check_runs "wheels made" "$python" "$source_dir/packaging/python_wheel.py" --output "$work/wheels" \
  --library-folder "linux=$(dirname "$library")"
pure=redivu_syst_kv-$version-py3-none-any.whl
linux_tags=$(cd "$source_dir/packaging" && "$python" -c 'import python_wheel
print(".".join(next(row for row in python_wheel.read_table() if row.target == "linux").platforms))')
platform=redivu_syst_kv-$version-py3-none-$linux_tags.whl
check_list "wheels" "$(printf '%s\n' "$pure" "$platform")" "$(ls "$work/wheels")"
check_equal "licence in the wheel" "$(cat "$source_dir/LICENSE")" \
  "$(cd "$work" && "$python" -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(z.read(next(n for n in z.namelist() if n.endswith("/LICENSE"))).decode(), end="")' "wheels/$pure")"

# The pure wheel: the caller names the library.
check_runs "fresh virtual environment" "$python" -m venv "$work/pure"
check_runs "pip install --no-index $pure" "$work/pure/bin/python" -m pip install --no-index --quiet "$work/wheels/$pure"
cp "$source_dir/bindings/python/example.py" "$work/elsewhere/"
check_runs "example.py from outside the source tree" env -C "$work/elsewhere" -u PYTHONPATH \
  "$work/pure/bin/python" example.py "$library"
check_line_present "example output" "title: $expected_title" "$last_output"

# The x86_64 wheel: the library comes with it.
expected_row=$("$python" -c 'import json, subprocess, sys
rows = json.loads(subprocess.run([sys.argv[1]], check=True, capture_output=True).stdout)["analog_input_defaults"]
row = next(r for r in rows if r["channel"] == 4)
print("analog input 4:", repr(row["value"]))' "$expectation_dump")
check_runs "fresh virtual environment" "$python" -m venv "$work/env"
check_runs "pip install --no-index $platform" "$work/env/bin/python" -m pip install --no-index --quiet \
  "$work/wheels/$platform"
cat >"$work/elsewhere/bundled.py" <<'EOF'
from redivu_syst_kv import Driver

driver = Driver()
print("title:", driver.title)
print("analog input 4:", repr(driver.read("analog-in", 4)))
with open("/proc/self/maps") as maps:
    mapped = sorted({line.split(None, 5)[5].strip() for line in maps if "redivu_syst_Kv" in line})
print("mapped:", *mapped)
EOF
check_runs "Driver() from another folder, no LD_LIBRARY_PATH" env -C "$work/elsewhere" -u PYTHONPATH \
  -u LD_LIBRARY_PATH "$work/env/bin/python" bundled.py
check_line_present "title it read" "title: $expected_title" "$last_output"
check_line_present "default row it read" "$expected_row" "$last_output"
site=$(env -u PYTHONPATH "$work/env/bin/python" -c 'import sysconfig; print(sysconfig.get_path("platlib"))')
check_line_present "library mapped" "mapped: $site/libredivu_syst_Kv.so" "$last_output"
checks_end
