#!/usr/bin/env bash
# The Linux tar.gz unpacked into an empty folder: the expected files, the
# library's links, and the probe in it running against the library in it.
#   tarball.sh PACKAGES_DIR VERSION PLATFORM SOURCE_DIR BINARY_DIR LIBDIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=checks.sh
. "$here/checks.sh"
# shellcheck source=package_files.sh
. "$here/package_files.sh"
packages=$1 version=$2 platform=$3 source_dir=$4 binary_dir=$5 libdir=$6
name=redivu_syst_Kv-$version-$platform
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check_runs "unpack $name.tar.gz into an empty folder" tar -xzf "$packages/$name.tar.gz" -C "$work"
check_equal "top folder" "$name" "$(ls "$work")"
root=$work/$name
check_listing "$name.tar.gz" "$root" "$(linux_installed_files "$libdir")"
check_equal "$libdir/libredivu_syst_Kv.so links to" "libredivu_syst_Kv.so.1" "$(readlink "$root/$libdir/libredivu_syst_Kv.so")"
check_equal "$libdir/libredivu_syst_Kv.so.1 links to" "libredivu_syst_Kv.so.1.0.0" \
  "$(readlink "$root/$libdir/libredivu_syst_Kv.so.1")"
check_no_path "unpacked files" "$root" "$source_dir" "$binary_dir"
check_equal "distinct file times (one, the commit's)" "1" \
  "$(tar -tvzf "$packages/$name.tar.gz" | awk '{print $4, $5}' | sort -u | wc -l)"

check_runs "bin/redivu-probe --check, no library named" "${target_runner[@]}" "$root/bin/redivu-probe" --check
check_line_present "library the probe loaded" "library: $root/$libdir/libredivu_syst_Kv.so" "$last_output"
check_line_present "probe's count" "$expected_probe_check" "$last_output"
checks_end
