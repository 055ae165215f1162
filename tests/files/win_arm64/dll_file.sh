#!/usr/bin/env bash
# The Windows on ARM64 DLL as a file: machine, kind, hardening, no time stamp,
# the export directory against the module definition made from the export
# list, the version resource, and imports from system DLLs only (no runtime).
#   dll_file.sh DLL MODULE_DEFINITION LLVM_READOBJ
set -euo pipefail
dll=$1
definition=$2
readobj=$3

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
headers=$("$readobj" --file-headers "$dll")
field() { sed -n "s/^ *$1: //p" <<<"$headers" | head -1; }
has_flag() { grep -q "^ *$1 " <<<"$headers"; }

[ "$(field Machine)" = "IMAGE_FILE_MACHINE_ARM64 (0xAA64)" ] || fail "machine is $(field Machine)"
grep -q 'Magic: 0x20B' <<<"$headers" || fail "not PE32+"
grep -q 'TimeDateStamp: .*(0x0)' <<<"$headers" || fail "file header time stamp $(field TimeDateStamp)"
for flag in IMAGE_FILE_DLL IMAGE_FILE_EXECUTABLE_IMAGE IMAGE_FILE_LARGE_ADDRESS_AWARE \
            IMAGE_DLL_CHARACTERISTICS_DYNAMIC_BASE IMAGE_DLL_CHARACTERISTICS_HIGH_ENTROPY_VA \
            IMAGE_DLL_CHARACTERISTICS_NX_COMPAT; do
  has_flag "$flag" || fail "$flag missing"
done
has_flag IMAGE_FILE_RELOCS_STRIPPED && fail "relocations stripped"
[ "$("$readobj" --coff-basereloc "$dll" | grep -c 'Type: DIR64')" -gt 0 ] || fail "no 64-bit base relocations"
sections=$("$readobj" --sections "$dll" | sed -n 's/^ *Name: \([^ ]*\) .*/\1/p' | tr '\n' ' ')
for section in .tls .CRT .debug; do
  [[ " $sections" == *" $section "* ]] && fail "section $section (a runtime's or debug data): $sections"
done

# Exports: name and ordinal, as the module definition lists them.
expected=$(sed -n 's/^ *\([a-z]*\) *@\([0-9]*\)$/\2 \1/p' "$definition" | sort -n)
actual=$("$readobj" --coff-exports "$dll" | awk '/Ordinal:/ {o=$2} /Name:/ {print o, $2}' | sort -n)
[ "$(wc -l <<<"$expected")" -eq 44 ] || fail "the module definition lists $(wc -l <<<"$expected") exports"
[ "$expected" = "$actual" ] || fail "exports differ from $definition: $(diff <(echo "$expected") <(echo "$actual") | tr '\n' ' ')"

"$readobj" --coff-resources "$dll" | grep -q 'Type: VERSIONINFO' || fail "no VERSIONINFO resource"

# Imports: by name, from the system DLLs of every Windows on ARM; from the C
# library its memory functions only.
imports=$("$readobj" --coff-imports "$dll" | awk '/Name:/ {dll=tolower($2)} /Symbol:/ {print dll "!" $2}')
[ -n "$imports" ] || fail "no imports read"
while read -r import; do
  case "$import" in
    kernel32.dll!GetTickCount|kernel32.dll!GetSystemTime|user32.dll!GetKeyState|winmm.dll!mciSendStringA) ;;
    msvcrt.dll!memcpy|msvcrt.dll!memmove|msvcrt.dll!memset) ;;
    *) fail "import $import" ;;
  esac
done <<<"$imports"

if [ "$failures" -gt 0 ]; then
  echo "$dll: $failures finding(s)"
  exit 1
fi
echo "$dll: ARM64 PE32+ DLL, $(wc -l <<<"$actual") exports, imports: $(tr '\n' ' ' <<<"$imports")"
