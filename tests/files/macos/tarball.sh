#!/usr/bin/env bash
# The macOS tar.gz, unpacked into an empty folder: the expected files, the
# library and probe as built (their signatures intact: no install step
# rewrote them), the CMake package naming the library by its install name,
# and no build path in any file. Nothing in it can run here.
#   tarball.sh BINARY_DIR SOURCE_DIR VERSION LIBRARY PROBE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packaging=$here/../packaging
# shellcheck source-path=SCRIPTDIR source=../packaging/checks.sh
. "$packaging/checks.sh"
# shellcheck source-path=SCRIPTDIR source=../packaging/package_files.sh
. "$packaging/package_files.sh"
# shellcheck source-path=SCRIPTDIR source=../packaging/unpacked_package.sh
. "$packaging/unpacked_package.sh"
binary_dir=$1 source_dir=$2 version=$3 library=$4 probe=$5
name=redivu_syst_Kv-$version-macos
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unpack_package TGZ "$binary_dir" "$work" "$name" tar.gz
check_listing "files" "$root" "$(macos_tarball_files)"
check_runs "the library as built" cmp "$library" "$root/lib/libredivu_syst_Kv.dylib"
check_runs "the probe as built" cmp "$probe" "$root/bin/redivu-probe"
check_runs "the LICENSE" cmp "$source_dir/LICENSE" "$root/share/redivu_syst_Kv/LICENSE"
check_equal "CMake package: the library's soname" 'IMPORTED_SONAME_RELEASE "@rpath/libredivu_syst_Kv.dylib"' \
  "$(grep -o 'IMPORTED_SONAME_RELEASE "[^"]*"' "$root/lib/cmake/redivu_syst_Kv/redivu_syst_KvTargets-release.cmake")"
check_no_path "no build path" "$root" "$source_dir" "$binary_dir"
checks_end
