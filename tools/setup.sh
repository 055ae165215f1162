#!/usr/bin/env bash
# Installs the Debian packages listed in tools/debian-packages.txt that are
# missing. Needs root for that; without root it only says what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

missing=()
while read -r package; do
  case "$package" in ''|'#'*) continue ;; esac
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done < "$here/debian-packages.txt"

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  # A package named with its architecture (musl:arm64) comes from a foreign
  # architecture of dpkg's multiarch: added before the package lists are read.
  for package in "${missing[@]}"; do
    case "$package" in *:*) ;; *) continue ;; esac
    architecture=${package#*:}
    dpkg --print-foreign-architectures | grep -qx "$architecture" || dpkg --add-architecture "$architecture"
  done
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale with a decimal comma, so the tests can show that number reading
# ignores the process locale.
if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$' && [ "$(id -u)" -eq 0 ]; then
  localedef -i fr_FR -f UTF-8 fr_FR.UTF-8 2>/dev/null || echo "setup: could not make the fr_FR.UTF-8 locale" >&2
fi

# The PyPI packages, in the project's own virtual environment.
"$here/setup-python.sh"
