#!/usr/bin/env bash
# redivu-probe.exe for Windows on ARM64 (built by Zig's toolchain) as a file:
# an ARM64 console program that imports Windows' own DLLs only: kernel32,
# shell32, the panel's sockets and random source (ws2_32, mswsock, bcrypt),
# record's timer resolution (winmm) and
# the Universal C Runtime's api-ms-win-crt-* sets (part of every Windows 10 and
# later); the C++ runtime linked in, no build path. It cannot
# run here (no Windows on ARM64 and no dependable arm64 Wine: docs/testing.md).
#   probe_file.sh PROBE SOURCE_DIR BINARY_DIR LLVM_READOBJ
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../packaging/checks.sh
. "$here/../packaging/checks.sh"
probe=$1 source_dir=$2 binary_dir=$3 readobj=$4

headers=$("$readobj" --file-headers "$probe")
field() { sed -n "s/^ *$1: //p" <<<"$headers" | head -1; }
check_equal "machine" "IMAGE_FILE_MACHINE_ARM64 (0xAA64)" "$(field Machine)"
check_equal "subsystem" "IMAGE_SUBSYSTEM_WINDOWS_CUI (0x3)" "$(field Subsystem)"
imports=$("$readobj" --coff-imports "$probe" | sed -n 's/^ *Name: //p' | tr '[:upper:]' '[:lower:]' | LC_ALL=C sort -u)
system_dlls='kernel32|shell32|ws2_32|mswsock|bcrypt|winmm|api-ms-win-crt-[a-z]+-l1-1-0'
outside=$(grep -vxE "($system_dlls)\.dll" <<<"$imports" | tr '\n' ' ')
check_equal "DLLs imported beyond Windows' own (kernel32, shell32, sockets, bcrypt, winmm, the UCRT)" "" "$outside"
check_equal "DLLs imported" "yes" "$([ -n "$imports" ] && echo yes || echo no)"
echo "            $(tr '\n' ' ' <<<"$imports")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$probe" "$work/"
check_no_path "no build path" "$work" "$source_dir" "$binary_dir" "$HOME/.cache/zig"
checks_end
