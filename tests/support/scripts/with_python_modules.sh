#!/usr/bin/env bash
# Runs a check with the project's Python when it has the PyPI modules the check
# needs; otherwise says why and exits 77, which ctest counts as skipped.
#   with_python_modules.sh MODULE[,MODULE...] PYTHON ARGUMENTS...
set -uo pipefail
modules=$1 python=$2
shift
if ! "$python" -c "import $modules" 2>/dev/null; then
  echo "SKIPPED: $python lacks one of $modules (tools/setup-python.sh installs them from PyPI into .venv/)"
  exit 77
fi
exec "$@"
