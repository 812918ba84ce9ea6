#!/usr/bin/env bash
# The main job: builds everything, then writes a document through the installed library.
#   scripts/demo.sh [OUTPUT.pdf]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
output="${1:-$root/build/example.pdf}"
bash "$root/scripts/build.sh" "$root/build/release" "$root/build/install"
cmake -S "$root/examples/write-pages" -B "$root/build/example" -DCMAKE_PREFIX_PATH="$root/build/install" > /dev/null
cmake --build "$root/build/example" > /dev/null
"$root/build/example/write-pages" "$output" 5
pdfinfo "$output"
