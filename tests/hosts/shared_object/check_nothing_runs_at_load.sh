#!/usr/bin/env bash
# Loading the shared object runs none of its code: its storage is constant
# initialised, so the dynamic section names no initialiser or finaliser
# (DT_INIT, DT_INIT_ARRAY, DT_FINI, DT_FINI_ARRAY, DT_PREINIT_ARRAY).
#   check_nothing_runs_at_load.sh LIBRARY READELF
set -euo pipefail
library=$1
readelf=$2
entries=$("$readelf" -d -W "$library" | grep -E '\((INIT|INIT_ARRAY|FINI|FINI_ARRAY|PREINIT_ARRAY)(SZ)?\)' || true)
if [ -n "$entries" ]; then
  echo "code run when the library is loaded or unloaded:"
  echo "$entries"
  exit 1
fi
echo "no initialiser or finaliser in the dynamic section"
