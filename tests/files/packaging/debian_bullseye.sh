#!/usr/bin/env bash
# The amd64 packages as a user of Debian 11 (bullseye: glibc 2.31, the C++
# runtime of GCC 10) gets them, in a clean root: installed with apt, the probe
# run with --check (runtime and probe packages only), the -dev package added
# and the C example built with pkg-config and run.
#   debian_bullseye.sh PACKAGES_DIR VERSION ARCHITECTURE LIBDIR
# debootstrap makes the root on first use into REDIVU_BULLSEYE_ROOT (default
# /var/cache/redivu-bullseye) and it is kept; each run works in a copy, so
# later runs need no network. Exits 77 (skipped) after one line saying why
# when it cannot run: not root, or the Debian archive cannot be reached.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=checks.sh
. "$here/checks.sh"
packages=$1 version=$2 architecture=$3 libdir=$4
cache=${REDIVU_BULLSEYE_ROOT:-/var/cache/redivu-bullseye}
mirror=${REDIVU_DEBIAN_MIRROR:-http://deb.debian.org/debian}

skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "the Debian 11 root needs root (debootstrap, chroot)"

# Made once, under a lock: concurrent runs wait for the one debootstrap.
mkdir -p "$(dirname "$cache")"
exec 9>"$cache.lock"
flock 9
if [ ! -e "$cache/.complete" ]; then
  wget -q -T 20 -t 1 --spider "$mirror/dists/bullseye/Release" ||
    skip "the Debian archive ($mirror) cannot be reached: no Debian 11 root"
  echo "making the Debian 11 root $cache (debootstrap, first run only; log in $cache.log)"
  rm -rf "$cache.partial"
  started=$SECONDS
  if ! debootstrap --variant=minbase --include=gcc,libc6-dev,pkg-config bullseye "$cache.partial" "$mirror" \
      >"$cache.log" 2>&1; then
    echo "FAILED: debootstrap (last lines of $cache.log):"
    tail -n 20 "$cache.log"
    exit 1
  fi
  touch "$cache.partial/.complete"
  rm -rf "$cache"
  mv "$cache.partial" "$cache"
  echo "  made in $((SECONDS - started)) s"
fi
flock -u 9

work=$(mktemp -d /var/tmp/redivu-bullseye.XXXXXX)
root=$work/root
# shellcheck disable=SC2317 # called by the EXIT trap
cleanup() {
  if mountpoint -q "$root/proc"; then umount "$root/proc"; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp -a "$cache" "$root"
# The probe finds its folder through /proc/self/exe.
mount -t proc proc "$root/proc" || skip "/proc cannot be mounted in the root"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

mkdir "$root/packages"
for package in libredivu-syst-kv1 redivu-probe libredivu-syst-kv-dev; do
  cp "$packages/${package}_${version}_$architecture.deb" "$root/packages/"
done
deb() { echo "/packages/${1}_${version}_$architecture.deb"; }

check_runs "the root's C library" in_root ldd --version
check_equal "glibc of Debian 11" "2.31" "$(head -n 1 <<<"$last_output" | awk '{print $NF}')"

check_runs "apt-get install the runtime and probe packages" \
  in_root apt-get install -y --no-install-recommends "$(deb libredivu-syst-kv1)" "$(deb redivu-probe)"
check_runs "the ldconfig trigger ran: ldconfig -p" in_root ldconfig -p
check_equal "the loader's cache holds the library" "libredivu_syst_Kv.so.1 (libc6,x86-64)" \
  "$(grep -o 'libredivu_syst_Kv\.so\.1 ([^)]*)' <<<"$last_output")"
check_runs "redivu-probe --check" in_root redivu-probe --check
check_line_present "library the probe loaded" "library: /usr/$libdir/libredivu_syst_Kv.so.1" "$last_output"
check_line_present "probe's count" "$expected_probe_check" "$last_output"
# A refused argument travels as a C++ exception: the unwinder linked into the
# probe finds its tables with this older C library too.
check_equal "redivu-probe --bogus: exit status (bad arguments)" 2 \
  "$(in_root redivu-probe --bogus >/dev/null 2>&1; echo $?)"

check_runs "apt-get install the -dev package" \
  in_root apt-get install -y --no-install-recommends "$(deb libredivu-syst-kv-dev)"
check_runs "pkg-config --cflags --libs redivu_syst_Kv" in_root pkg-config --cflags --libs redivu_syst_Kv
# shellcheck disable=SC2016 # expanded by the shell inside the root
check_runs "build the C example with pkg-config" in_root sh -c \
  'cc -o /tmp/example /usr/share/redivu_syst_Kv/c/example.c $(pkg-config --cflags --libs redivu_syst_Kv)'
check_runs "run it" in_root /tmp/example
check_line_present "example output" "title: $expected_title" "$last_output"
checks_end
