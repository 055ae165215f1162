#!/usr/bin/env bash
# Makes the project's own Python environment, .venv/ in the clone, holding the
# PyPI packages of tools/python-requirements.txt at their pinned versions.
# Where PyPI cannot be reached it says so in one line and still succeeds: what
# needs these packages is then left out, each part saying so itself.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
venv=$(cd "$here/.." && pwd)/.venv
requirements=$here/python-requirements.txt
installed=$venv/installed-requirements.txt

# Already made from this very list: nothing to do.
if [ -f "$installed" ] && cmp -s "$installed" "$requirements"; then exit 0; fi

[ -x "$venv/bin/python" ] || python3 -m venv "$venv"
if "$venv/bin/python" -m pip install --quiet --disable-pip-version-check --timeout 20 --retries 2 \
  -r "$requirements" 2>"$venv/pip.log"; then
  cp "$requirements" "$installed"
else
  echo "setup: PyPI not reached, going on without the macOS target and the checks that need PyPI's packages: $(grep -v '^\s*$' "$venv/pip.log" | tail -n 1)"
fi
