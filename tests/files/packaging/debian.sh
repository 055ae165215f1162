#!/usr/bin/env bash
# The Debian packages (cmake/debian_packages.cmake): for each, its files,
# control fields and Depends, and lintian's verdict; then unpacked (dpkg -x)
# into an empty root, the runtime and probe packages first (the probe finds
# the library by its SONAME), then the -dev package, against which a caller
# project builds and runs.
#   debian.sh PACKAGES_DIR VERSION ARCHITECTURE GENERATOR LIBDIR OLDEST_GLIBC
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=checks.sh
. "$here/checks.sh"
# shellcheck source=package_files.sh
. "$here/package_files.sh"
packages=$1 version=$2 architecture=$3 generator=$4 libdir=$5 oldest_glibc=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

runtime=libredivu-syst-kv1 dev=libredivu-syst-kv-dev probe=redivu-probe
deb() { echo "$packages/${1}_${version}_$architecture.deb"; }
docs() { printf 'share/doc/%s/changelog.gz\nshare/doc/%s/copyright\n' "$1" "$1"; }
declare -A files sections depends
files[$runtime]="$libdir/libredivu_syst_Kv.so.1
$libdir/libredivu_syst_Kv.so.1.0.0
$(docs $runtime)"
files[$dev]="$(build_files "$libdir")
$libdir/libredivu_syst_Kv.so
$(docs $dev)
$(caller_files)"
files[$probe]="bin/redivu-probe
$(docs $probe)
share/man/man1/redivu-probe.1.gz"
sections=([$runtime]=libs [$dev]=libdevel [$probe]=utils)
depends=([$runtime]="libc6 (>= $oldest_glibc)" [$dev]="$runtime (= $version)"
         [$probe]="$runtime (= $version), libc6 (>= $oldest_glibc)")

synopses=()
check_list "package files" "$(for p in $dev $runtime $probe; do basename "$(deb "$p")"; done)" \
  "$(cd "$packages" && ls -- *.deb)"
for package in $runtime $dev $probe; do
  echo "$package:"
  file=$(deb "$package")
  contents=$(dpkg-deb -c "$file" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | LC_ALL=C sort)
  check_list "dpkg-deb -c: files under /usr" "$(LC_ALL=C sort <<<"${files[$package]}")" "$contents"
  check_equal "dpkg-deb -c: owners" "root/root" "$(dpkg-deb -c "$file" | awk '{print $2}' | sort -u)"
  for field in Package="$package" Version="$version" Architecture="$architecture" Section="${sections[$package]}" \
               Depends="${depends[$package]}"; do
    check_equal "dpkg-deb -f: ${field%%=*}" "${field#*=}" "$(dpkg-deb -f "$file" "${field%%=*}")"
  done
  synopses+=("$(dpkg-deb -f "$file" Description | head -n 1)")
  control=$(dpkg-deb --ctrl-tarfile "$file" | tar -tf - | sed 's|^\./||' | grep -v '^$' | LC_ALL=C sort | paste -sd ' ')
  if [ "$package" = "$runtime" ]; then
    check_equal "control files" "control md5sums shlibs triggers" "$control"
    check_equal "shlibs" "libredivu_syst_Kv 1 $runtime (>= $version)" \
      "$(dpkg-deb --ctrl-tarfile "$file" | tar -xOf - ./shlibs)"
    check_equal "triggers" "activate-noawait ldconfig" "$(dpkg-deb --ctrl-tarfile "$file" | tar -xOf - ./triggers)"
  else
    check_equal "control files (no maintainer scripts)" "control md5sums" "$control"
  fi
done

check_equal "distinct synopses" 3 "$(printf '%s\n' "${synopses[@]}" | sort -u | grep -c .)"

# The Depends stated for the C library are what dpkg-shlibdeps computes from
# the files, on the architecture it can read (this machine's own).
if [ "$architecture" = "$(dpkg --print-architecture)" ]; then
  dpkg -x "$(deb $runtime)" "$work/shlibdeps"
  dpkg -x "$(deb $probe)" "$work/shlibdeps"
  mkdir -p "$work/shlibdeps/debian" && touch "$work/shlibdeps/debian/control"
  for elf in "$libdir/libredivu_syst_Kv.so.1.0.0" bin/redivu-probe; do
    check_equal "dpkg-shlibdeps of $elf" "shlibs:Depends=libc6 (>= $oldest_glibc)" \
      "$(cd "$work/shlibdeps" && dpkg-shlibdeps -O "usr/$elf" 2>/dev/null)"
  done
else
  echo "  (dpkg-shlibdeps reads only $(dpkg --print-architecture) files: Depends of $architecture not recomputed)"
fi

echo "lintian:"
lintian_output=$(lintian --no-cfg "$(deb $runtime)" "$(deb $dev)" "$(deb $probe)" 2>&1 | grep -v '^running with root privileges')
if [ -n "$lintian_output" ]; then printf '%s\n' "$lintian_output" | sed 's/^/            /'; fi
check_equal "lintian errors and warnings" "none" "$(grep -E '^[EW]: ' <<<"$lintian_output" || echo none)"

usr=$work/root/usr
check_runs "dpkg -x $runtime and $probe into an empty root" \
  sh -c "dpkg -x '$(deb $runtime)' '$work/root' && dpkg -x '$(deb $probe)' '$work/root'"
check_runs "usr/bin/redivu-probe --check, runtime package only" "${target_runner[@]}" "$usr/bin/redivu-probe" --check
check_line_present "library the probe loaded" "library: $usr/$libdir/libredivu_syst_Kv.so.1" "$last_output"
check_line_present "probe's count" "$expected_probe_check" "$last_output"

check_runs "dpkg -x $dev" dpkg -x "$(deb $dev)" "$work/root"
cp -r "$here/consumer" "$work/consumer"
check_runs "configure a consumer against the root" \
  cmake -S "$work/consumer" -B "$work/consumer/build" -G "$generator" "${toolchain_option[@]}" \
  -Dredivu_syst_Kv_DIR="$usr/$libdir/cmake/redivu_syst_Kv"
check_runs "build" cmake --build "$work/consumer/build"
check_runs "run" env LD_LIBRARY_PATH="$usr/$libdir" "${target_runner[@]}" "$work/consumer/build/consumer"
check_line_present "consumer output" "title: $expected_title" "$last_output"
checks_end
