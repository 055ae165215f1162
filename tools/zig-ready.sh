#!/usr/bin/env bash
# Exits 0 when the project's pinned Zig (PyPI's ziglang, in .venv/ from
# tools/setup-python.sh) runs; otherwise says in one line that the macOS target
# is left out, and exits 1. ./build.sh and ./test.sh ask it before the macos preset.
# Where PyPI was not reached, tools/setup-python.sh has said so in its own line
# (naming the macOS target): nothing more is printed then.
set -uo pipefail
venv=$(cd "$(dirname "$0")/.." && pwd)/.venv
if "$venv/bin/python" -m ziglang version >/dev/null 2>&1; then exit 0; fi
[ -f "$venv/installed-requirements.txt" ] || exit 1
echo "macOS target left out: no Zig in .venv/ (PyPI's ziglang, installed by tools/setup-python.sh, could not be installed)"
exit 1
