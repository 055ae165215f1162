#!/usr/bin/env bash
# The Windows on ARM64 zip, unpacked into an empty folder: the expected files
# (the DLL and the callers' files, and the probe where Zig built it), the DLL,
# the probe and the module definition
# the build made, an ARM64 import library for every export of the module
# definition, and no build path in any file. Nothing in it can run here.
#   zip_package.sh BINARY_DIR SOURCE_DIR VERSION DLL MODULE_DEFINITION LLVM_NM LLVM_READOBJ [PROBE]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packaging=$here/../packaging
# shellcheck source-path=SCRIPTDIR source=../packaging/checks.sh
. "$packaging/checks.sh"
# shellcheck source-path=SCRIPTDIR source=../packaging/package_files.sh
. "$packaging/package_files.sh"
# shellcheck source-path=SCRIPTDIR source=../packaging/unpacked_package.sh
. "$packaging/unpacked_package.sh"
binary_dir=$1 source_dir=$2 version=$3 dll=$4 definition=$5 nm=$6 readobj=$7 probe=${8:-}
name=redivu_syst_Kv-$version-win-arm64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected_files=$(windows_zip_files)
if [ -n "$probe" ]; then
  expected_files=$(printf '%s\n' bin/redivu-probe.exe "$expected_files" | LC_ALL=C sort)
fi

unpack_package ZIP "$binary_dir" "$work" "$name" zip
check_listing "files" "$root" "$expected_files"
check_runs "the DLL as built" cmp "$dll" "$root/bin/redivu_syst_Kv.dll"
if [ -n "$probe" ]; then check_runs "the probe as built" cmp "$probe" "$root/bin/redivu-probe.exe"; fi
check_runs "the module definition as generated" cmp "$definition" "$root/lib/redivu_syst_Kv.def"
check_runs "the LICENSE" cmp "$source_dir/LICENSE" "$root/share/redivu_syst_Kv/LICENSE"

library=$root/lib/libredivu_syst_Kv.dll.a
machines=$("$readobj" --file-headers "$library" 2>/dev/null | sed -n 's/^ *Machine: //p' | sort -u)
check_equal "import library machine" "IMAGE_FILE_MACHINE_ARM64 (0xAA64)" "$machines"
expected_imports=$(sed -n 's/^ *\([a-z]*\) *@[0-9]*$/__imp_\1/p' "$definition" | LC_ALL=C sort)
found_imports=$("$nm" "$library" 2>/dev/null | sed -n 's/^.* [A-Z] \(__imp_[a-z]*\)$/\1/p' | LC_ALL=C sort -u)
check_list "import library entries" "$expected_imports" "$found_imports"
check_no_path "no build path" "$root" "$source_dir" "$binary_dir"
checks_end
