# shellcheck shell=bash
# Sourced after checks.sh: one package made by CPack and unpacked into an empty
# folder, as a user gets it.
#   unpack_package GENERATOR BINARY_DIR WORK_DIR NAME EXTENSION
# checks that CPack made the one file NAME.EXTENSION in WORK_DIR/packages,
# unpacks it into WORK_DIR/unpacked and sets root to its top folder, NAME.
unpacked_package_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

unpack_package() {
  local generator=$1 binary_dir=$2 work=$3 name=$4 extension=$5
  check_runs "cpack -G $generator" "$unpacked_package_scripts/make_packages.sh" "$binary_dir" "$work/packages" "$generator"
  check_equal "package file" "$name.$extension" "$(cd "$work/packages" && ls -- *."$extension")"
  mkdir "$work/unpacked"
  check_runs "unpack into an empty folder" cmake -E chdir "$work/unpacked" cmake -E tar xf "$work/packages/$name.$extension"
  # shellcheck disable=SC2034 # read by the script that sources this one
  root=$work/unpacked/$name
}
