#!/usr/bin/env bash
# Runs a check with the project's Python when it has LIEF; otherwise says why
# and exits 77, which ctest counts as skipped.
#   with_lief.sh PYTHON ARGUMENTS...
set -uo pipefail
python=$1
if ! "$python" -c 'import lief' 2>/dev/null; then
  echo "SKIPPED: no LIEF in $python (PyPI's lief, installed into .venv/ by tools/setup-python.sh)"
  exit 77
fi
exec "$@"
