#!/usr/bin/env bash
# The Debian package: its contents and control fields, then unpacked (dpkg -x)
# into an empty root where the probe runs and a caller project builds and runs
# against it.
#   debian.sh PACKAGES_DIR VERSION ARCHITECTURE GENERATOR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=checks.sh
. "$here/checks.sh"
# shellcheck source=linux_files.sh
. "$here/linux_files.sh"
packages=$1 version=$2 architecture=$3 generator=$4
deb=$packages/redivu-syst-kv_${version}_$architecture.deb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check_equal "package file" "$(basename "$deb")" "$(cd "$packages" && ls -- *.deb)"
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | LC_ALL=C sort)
check_list "dpkg-deb -c: files under /usr" "$linux_installed_files" "$contents"
check_equal "dpkg-deb -c: owners" "root/root" "$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)"
for field in Package=redivu-syst-kv Version="$version" Architecture="$architecture" Section=libs; do
  check_equal "dpkg-deb -I: ${field%%=*}" "${field#*=}" "$(dpkg-deb -f "$deb" "${field%%=*}")"
done
depends=$(dpkg-deb -f "$deb" Depends)
if grep -q '\blibc6\b' <<<"$depends"; then check_equal "Depends names libc6" yes yes
else check_equal "Depends names libc6" "libc6 ..." "$depends"; fi
check_equal "shlibs control file" "libredivu_syst_Kv 1 redivu-syst-kv (>= $version)" \
  "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./shlibs)"

check_runs "dpkg -x into an empty root" dpkg -x "$deb" "$work/root"
usr=$work/root/usr
check_runs "usr/bin/redivu-probe --check" "${target_runner[@]}" "$usr/bin/redivu-probe" --check
check_line_present "library the probe loaded" "library: $usr/lib/libredivu_syst_Kv.so" "$last_output"
check_line_present "probe's count" "$expected_probe_check" "$last_output"

cp -r "$here/consumer" "$work/consumer"
check_runs "configure a consumer against the root" \
  cmake -S "$work/consumer" -B "$work/consumer/build" -G "$generator" "${toolchain_option[@]}" \
  -Dredivu_syst_Kv_DIR="$usr/lib/cmake/redivu_syst_Kv"
check_runs "build" cmake --build "$work/consumer/build"
check_runs "run" env LD_LIBRARY_PATH="$usr/lib" "${target_runner[@]}" "$work/consumer/build/consumer"
check_line_present "consumer output" "title: $expected_title" "$last_output"
checks_end
