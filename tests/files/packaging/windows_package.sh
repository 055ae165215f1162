#!/usr/bin/env bash
# The zip of one Windows target, unpacked into an empty folder: the expected
# files, no build path and no link time stamp in them, the probe in it running
# against the DLL in it under Wine, and a mingw caller project outside the
# source tree built with find_package against it and run under Wine.
#   windows_package.sh win32|win64 BINARY_DIR SOURCE_DIR VERSION TOOLCHAIN_FILE GENERATOR OBJDUMP
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=checks.sh
. "$here/checks.sh"
# shellcheck source=wine_run.sh
. "$here/wine_run.sh"
# shellcheck source=package_files.sh
. "$here/package_files.sh"
# shellcheck source=unpacked_package.sh
. "$here/unpacked_package.sh"
bitness=$1 binary_dir=$2 source_dir=$3 version=$4 toolchain=$5 generator=$6 objdump=$7
name=redivu_syst_Kv-$version-$bitness
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected_files=$(printf '%s\n' bin/redivu-probe.exe "$(windows_zip_files)" | LC_ALL=C sort)

unpack_package ZIP "$binary_dir" "$work" "$name" zip
check_listing "$name.zip" "$root" "$expected_files"
check_no_path "unpacked files" "$root" "$source_dir" "$binary_dir"
# The linker leaves the time stamps at zero (--no-insert-timestamp).
for file in bin/redivu_syst_Kv.dll bin/redivu-probe.exe; do
  headers=$("$objdump" -p "$root/$file")
  check_equal "$file: file header time stamp" "Thu Jan  1 00:00:00 1970" \
    "$(awk -F '\t+' '$1 == "Time/Date" {print $2; exit}' <<<"$headers")"
done
check_equal "bin/redivu_syst_Kv.dll: export directory time stamp" "0" \
  "$("$objdump" -p "$root/bin/redivu_syst_Kv.dll" | awk '/^Time\/Date stamp/ {print $NF}')"

cp -r "$here/consumer" "$work/consumer"
check_runs "configure a mingw consumer with find_package" cmake -S "$work/consumer" -B "$work/consumer/build" \
  -G "$generator" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -Dredivu_syst_Kv_DIR="$root/lib/cmake/redivu_syst_Kv" \
  -DCMAKE_EXE_LINKER_FLAGS=-static
check_runs "build" cmake --build "$work/consumer/build"
cp "$root/bin/redivu_syst_Kv.dll" "$work/consumer/build/"

wine_run_select "$bitness" || exit 1
if [ -n "$wine_unavailable" ]; then
  echo "SKIPPED: the probe and the consumer not run under Wine: $wine_unavailable"
  checks_end
fi
check_runs "bin/redivu-probe.exe --check under Wine, no library named" wine_run "$root/bin/redivu-probe.exe" --check
probe_output=$(tr -d '\r' <<<"$last_output")
windows_root="Z:${root//\//\\}"
check_line_present "library the probe loaded" "library: $windows_root\\bin\\redivu_syst_Kv.dll" "$probe_output"
check_line_present "probe's count" "$expected_probe_check" "$probe_output"
check_runs "consumer under Wine" wine_run "$work/consumer/build/consumer.exe"
check_line_present "consumer output" "title: $expected_title" "$(tr -d '\r' <<<"$last_output")"
checks_end
