# shellcheck shell=bash disable=SC2034
# (Sourced: the variables it sets are read by the scripts that source it.)
# Sourced by the packaging suites: numbered checks that print their index and
# what they saw, and one closing line. Each suite is one ctest test; its exit
# status is 0 only when every check passed.
checks_total=0
checks_failed=0

_check_line() {
  checks_total=$((checks_total + 1))
  if [ "$1" = ok ]; then
    echo "  [$checks_total] ok      $2"
  else
    checks_failed=$((checks_failed + 1))
    echo "  [$checks_total] FAILED  $2"
  fi
}

# check_equal NAME EXPECTED ACTUAL
check_equal() {
  if [ "$2" = "$3" ]; then _check_line ok "$1: $3"; else _check_line failed "$1: expected '$2', got '$3'"; fi
}

# Shows its input under a check's line.
_indented() { sed 's/^/            /'; }

# check_line_present NAME LINE TEXT: one line of TEXT is LINE.
check_line_present() {
  if grep -qxF -- "$2" <<<"$3"; then _check_line ok "$1: $2"; else _check_line failed "$1: no line '$2' in:"; _indented <<<"$3"; fi
}

# check_runs NAME COMMAND...: the command succeeds; its output is shown and
# kept in last_output.
last_output=""
check_runs() {
  local name=$1; shift
  local status=0
  last_output=$("$@" 2>&1) || status=$?
  if [ "$status" -eq 0 ]; then _check_line ok "$name"; else _check_line failed "$name: exit status $status"; fi
  if [ -n "$last_output" ]; then _indented <<<"$last_output"; fi
  return "$status"
}

# check_list NAME EXPECTED ACTUAL: two lists, one item a line, are the same.
check_list() {
  if [ "$3" = "$2" ]; then
    _check_line ok "$1: $(wc -l <<<"$3") entries as expected"
  else
    _check_line failed "$1: the entries differ from the expected list (< expected, > found):"
    diff <(echo "$2") <(echo "$3") | grep '^[<>]' | sed 's/^/            /'
  fi
}

# check_listing NAME FOLDER EXPECTED: the files and links below FOLDER, sorted,
# are EXPECTED.
check_listing() {
  check_list "$1" "$3" "$(cd "$2" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)"
}

# check_no_path NAME FOLDER PATH...: no file below FOLDER holds any of the
# PATHs, as written or made into a symbol name (every other character than a
# letter or digit as "_", as tools name objects after their output files). The
# symbol-name form counts only as a whole word of letters, digits and "_" runs:
# a checkout in /work/base is not found in Asio's handler_work_base.
check_no_path() {
  local name=$1 folder=$2; shift 2
  local path symbol holders=()
  for path in "$@"; do
    while IFS= read -r file; do holders+=("${file#"$folder"/} holds $path"); done \
      < <(grep -rlF -- "$path" "$folder" || true)
    symbol=${path//[^A-Za-z0-9]/_}
    while IFS= read -r file; do holders+=("${file#"$folder"/} holds $symbol"); done \
      < <(grep -rlaP -- "(?<![A-Za-z0-9])${symbol}(?![A-Za-z0-9])" "$folder" || true)
  done
  if [ ${#holders[@]} -eq 0 ]; then
    _check_line ok "$name: no file holds $*"
  else
    _check_line failed "$name:"; printf '            %s\n' "${holders[@]}"
  fi
}

# checks_end: the closing line; exits with the suite's status.
checks_end() {
  echo "$checks_failed of $checks_total checks failed"
  [ "$checks_failed" -eq 0 ]
  exit
}

readonly expected_title="titre Brizane"
readonly expected_probe_check="44 of 44 exports found"

# Programs of a cross build run under ctest's emulator (REDIVU_EMULATOR, empty
# for native builds); caller projects build with REDIVU_TOOLCHAIN_FILE.
read -ra target_runner <<<"${REDIVU_EMULATOR:-}"
toolchain_option=()
if [ -n "${REDIVU_TOOLCHAIN_FILE:-}" ]; then toolchain_option=(-DCMAKE_TOOLCHAIN_FILE="$REDIVU_TOOLCHAIN_FILE"); fi
