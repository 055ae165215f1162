#!/usr/bin/env bash
# The project's style files in force:
#   tools/check-style.sh         checks, and says what differs
#   tools/check-style.sh --fix   rewrites every tracked C/C++ file with clang-format
# The checks: clang-format (.clang-format) over every tracked C and C++ file;
# clang-tidy (.clang-tidy) over the library's sources, with the compile
# database of the linux preset (configured here when it is missing); shellcheck
# over every shell script, the sourced ones included. Formatting is pinned to
# Debian 12's clang-format 14 and clang-tidy 14 (tools/debian-packages.txt):
# other versions lay out the same code differently.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly tool_version=14
readonly compile_database=build/linux/compile_commands.json

fix=false
case "${1:-}" in
  '') ;;
  --fix) fix=true ;;
  *) echo "usage: tools/check-style.sh [--fix]" >&2; exit 2 ;;
esac

require_version() {
  local tool=$1 found
  found=$("$tool" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p' | head -n 1)
  if [ "$found" != "$tool_version" ]; then
    echo "check-style: $tool is version ${found:-unknown}; the style is pinned to version $tool_version" >&2
    exit 1
  fi
}

mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h')

require_version clang-format
if $fix; then
  clang-format -i "${sources[@]}"
  echo "check-style: formatted ${#sources[@]} files"
  exit 0
fi

failed=()

echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}" || failed+=(clang-format)

# The library: its own sources as the linux preset compiles them (the exports
# as one unit), their headers reached through HeaderFilterRegex.
require_version clang-tidy
[ -f "$compile_database" ] || cmake --preset linux >/dev/null
mapfile -t library_units < <(python3 - "$compile_database" <<'EOF'
import json, os, sys
root = os.getcwd() + "/"
for entry in json.load(open(sys.argv[1])):
    path = entry["file"]
    if path.startswith((root + "apparatus/", root + "exports/")) or "/redivu_exports.dir/" in path:
        print(path)
EOF
)
echo "clang-tidy: ${#library_units[@]} library units"
# (Its count of warnings suppressed in system headers goes to stderr.) The
# database holds GCC's flags: those clang does not know (-Wno-restrict) are
# passed over rather than reported, which -Werror (REDIVU_WERROR) would do.
findings=$(clang-tidy --quiet -p "$(dirname "$compile_database")" --extra-arg=-Wno-unknown-warning-option \
  "${library_units[@]}" 2>/dev/null) || true
if [ -n "$findings" ]; then
  echo "$findings"
  failed+=(clang-tidy)
fi

# Every shell script: those with a shell's #! line and those sourced by them
# (which say their shell in a "# shellcheck shell=bash" line).
mapfile -t scripts < <(git ls-files | while read -r file; do
  case "$file" in
    *.sh) echo "$file" ;;
    *) [ -f "$file" ] && head -n 1 "$file" | grep -q '^#!.*\(bash\|/sh\)' && echo "$file" ;;
  esac
done | sort -u)
echo "shellcheck: ${#scripts[@]} scripts"
shellcheck --external-sources --source-path=SCRIPTDIR "${scripts[@]}" || failed+=(shellcheck)

if [ ${#failed[@]} -gt 0 ]; then
  echo "check-style: findings from ${failed[*]} (tools/check-style.sh --fix formats)"
  exit 1
fi
echo "check-style: nothing found"
