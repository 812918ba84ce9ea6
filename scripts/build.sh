#!/usr/bin/env bash
# Installs the Debian packages the build needs (scripts/packages/build.txt), then builds and installs a
# release build, and the Python package over it into a virtual environment (scripts/python.sh).
#   scripts/build.sh [BUILD_DIR] [INSTALL_PREFIX] [VENV]     (defaults: build/release, build/install, build/venv)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
prefix="${2:-$root/build/install}"
venv="${3:-$root/build/venv}"
bash "$root/scripts/setup.sh" build
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DKPDF_BUILD_TESTS=OFF -DKPDF_BUILD_BENCH=OFF -DKPDF_BUILD_FUZZ=OFF
cmake --build "$build" -j"$(nproc)"
cmake --install "$build" > /dev/null
bash "$root/scripts/python.sh" "$prefix" "$venv"
