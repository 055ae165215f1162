# shellcheck shell=bash disable=SC2034
# (Sourced: the variables it sets are read by the scripts that source it.)
# Sourced, not run: where the Wine prefixes live and how Wine is started for
# each bitness. tools/setup-wine.sh, run.sh and launch.sh all read it, so the
# prefix paths and the Wine settings are written down here only.
#
#   wine_select win32|win64   sets WINE_LOADER, WINEPREFIX, WINEARCH and the
#                             settings below, and clears DISPLAY.
#   wine_select_or_skip win32|win64 WHAT
#                             the same, or, when 32-bit programs cannot run
#                             here, one line saying that WHAT is not run and
#                             why, and the exit code ctest reads as skipped.

# Prefixes live outside the clone, one per bitness, and are reused.
REDIVU_WINE_HOME=${REDIVU_WINE_HOME:-/var/tmp/redivu_syst_Kv-wine}
WINE_SERVER=/usr/lib/wine/wineserver64

wine_select() {
  case "$1" in
    win64) WINE_LOADER=/usr/lib/wine/wine64 ;;
    win32) WINE_LOADER=/usr/lib/wine/wine ;;
    *) echo "wine-env: unknown bitness '$1' (win32 or win64)" >&2; return 1 ;;
  esac
  export WINEARCH=$1
  export WINEPREFIX=$REDIVU_WINE_HOME/$1
  # No debug channels, no .NET or HTML engine installers, no crash dialog.
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winedbg.exe=d"
  # Headless: Wine must not look for an X server.
  unset DISPLAY
}

# Why 32-bit Windows programs cannot run here, or nothing when they can. The
# loader answers --version without a prefix, so this costs one process.
wine32_unavailable_reason() {
  if [ ! -x /usr/lib/wine/wine ]; then
    echo "32-bit Wine (wine32:i386) is not installed"
  elif /usr/lib/wine/wine --version >/dev/null 2>&1; then
    return 0
  elif [ ! -e /proc/sys/fs/binfmt_misc/status ]; then
    echo "this kernel runs no 32-bit x86 code and binfmt_misc is not mounted (tools/setup-wine.sh mounts it as root)"
  elif [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
    echo "this kernel runs no 32-bit x86 code and qemu-i386 is not registered in binfmt_misc (tools/setup-wine.sh registers it as root)"
  elif [ "$(head -n 1 /proc/sys/fs/binfmt_misc/qemu-i386)" != enabled ]; then
    echo "this kernel runs no 32-bit x86 code and the qemu-i386 entry of binfmt_misc is disabled (tools/setup-wine.sh enables it as root)"
  else
    echo "the 32-bit Wine loader does not start even with qemu-i386 registered"
  fi
}

wine_select_or_skip() {
  wine_select "$1" || exit 1
  [ "$1" = win32 ] || return 0
  local reason
  reason=$(wine32_unavailable_reason)
  if [ -n "$reason" ]; then
    echo "SKIPPED: $2 not run: $reason"
    exit 77
  fi
}
