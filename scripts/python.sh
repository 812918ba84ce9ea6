#!/usr/bin/env bash
# Installs the Debian packages of the Python package (scripts/packages/python.txt), then builds the
# package against the library installed at PREFIX and installs it into the virtual environment VENV
# (made with Debian's python3 and its site packages when missing), without a package index.
#   scripts/python.sh [PREFIX] [VENV]      (defaults: build/install, build/venv)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="${1:-$root/build/install}"
venv="${2:-$root/build/venv}"
bash "$root/scripts/setup.sh" python
if [ ! -x "$venv/bin/python" ]; then
    /usr/bin/python3 -m venv --system-site-packages "$venv"
fi
PKG_CONFIG_PATH="$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}" \
    "$venv/bin/python" -m pip install --quiet --no-build-isolation --no-index --no-deps --force-reinstall \
    "$root/python"
"$venv/bin/python" -c "import kestrelpdf"
