#!/usr/bin/env bash
# Makes this machine ready to run the Windows DLLs under Wine:
#   - installs the Wine packages that are missing (64-bit Wine, 32-bit Wine
#     from the i386 architecture, and qemu for kernels that run no 32-bit code);
#   - when the kernel cannot run 32-bit x86 programs, mounts binfmt_misc and
#     registers qemu-i386 as their interpreter;
#   - creates one Wine prefix per bitness outside the clone, or reuses it.
# Everything it changes needs root; without root it says what is missing.
# A refused binfmt_misc only costs the 32-bit suite, which then reports itself
# skipped: this script says so in one line and still succeeds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/hosts/wine/wine-env.sh
. "$here/../tests/hosts/wine/wine-env.sh"

readonly packages=(wine64 wine64-preloader wine32:i386 wine32-preloader:i386 qemu-user-static)
readonly binfmt_dir=/proc/sys/fs/binfmt_misc
readonly qemu_i386=/usr/bin/qemu-i386-static
# 32-bit little-endian x86 ELF, executables and shared objects (the mask lets
# e_type be 2 or 3); F: the kernel opens the interpreter once, at registration.
readonly qemu_i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
readonly qemu_i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

is_root() { [ "$(id -u)" -eq 0 ]; }

install_missing_packages() {
  local missing=() package
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if ! is_root; then
    echo "setup-wine: missing packages (run as root to install): ${missing[*]}" >&2
    return 1
  fi
  echo "setup-wine: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Lets the kernel hand 32-bit x86 programs to qemu. Prints nothing when 32-bit
# programs already run (natively or through an earlier registration).
register_qemu_i386() {
  [ -z "$(wine32_unavailable_reason)" ] && return 0
  is_root || return 0
  if [ ! -e "$binfmt_dir/status" ]; then
    mount -t binfmt_misc binfmt_misc "$binfmt_dir" 2>/dev/null || return 0
  fi
  if [ ! -e "$binfmt_dir/qemu-i386" ]; then
    printf ':qemu-i386:M::%s:%s:%s:F\n' "$qemu_i386_magic" "$qemu_i386_mask" "$qemu_i386" \
      >"$binfmt_dir/register" 2>/dev/null || return 0
  elif [ "$(head -n 1 "$binfmt_dir/qemu-i386")" != enabled ]; then
    echo 1 >"$binfmt_dir/qemu-i386" 2>/dev/null || return 0
  fi
}

# Creates the prefix of one bitness unless it is there. The server is started
# first and kept until this script exits, so wineboot finds it running.
prepare_prefix() {
  wine_select "$1"
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  echo "setup-wine: creating the $1 prefix in $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$WINE_SERVER" -p >/dev/null 2>&1
  started_prefixes+=("$WINEPREFIX")
  "$WINE_LOADER" wineboot -i >/dev/null 2>&1
}

stop_started_servers() {
  local prefix
  for prefix in "${started_prefixes[@]}"; do
    WINEPREFIX=$prefix "$WINE_SERVER" -k >/dev/null 2>&1 || true
  done
}

started_prefixes=()
trap stop_started_servers EXIT

install_missing_packages
register_qemu_i386
prepare_prefix win64
reason=$(wine32_unavailable_reason)
if [ -n "$reason" ]; then
  echo "setup-wine: the 32-bit Wine suite will be skipped: $reason"
else
  prepare_prefix win32
fi
