#!/usr/bin/env bash
# The shared object exports the names of the module definition and nothing else.
set -euo pipefail
library=$1
definition=$2
expected=$(awk '$2 ~ /^@[0-9]+$/ {print $1}' "$definition" | sort)
exported=$(nm -D --defined-only --format=posix "$library" | awk '{print $1}' | sort)
if [ "$expected" != "$exported" ]; then
  echo "exports differ from the module definition:"
  diff <(echo "$expected") <(echo "$exported") || true
  exit 1
fi
echo "$(wc -l <<<"$exported") names exported, as in the module definition"
